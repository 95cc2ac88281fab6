// namari-sjis: rewrites Shift_JIS text into a northern Japanese dialect, line by
// line, from files or standard input onto standard output.
#include "filter/run_filter.h"

int main(int argc, char** argv) {
  return namari::run_filter(namari::encoding::sjis, argc, argv);
}
