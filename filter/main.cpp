// namari: rewrites UTF-8 text into a northern Japanese dialect, line by
// line, from files or standard input onto standard output, with Unix text's
// line ends.
#include "filter/run_filter.h"

int main(int argc, char** argv) {
  return namari::run_filter(namari::encoding::utf8, argc, argv);
}
