// namari-utf8: namari for UTF-8 text, with Unix text's line ends.
#include "filter/run_filter.h"

int main(int argc, char** argv) {
  return namari::run_filter(namari::encoding::utf8, argc, argv);
}
