// namari: rewrites Shift_JIS text on standard input into a northern
// Japanese dialect, line by line, on standard output.
#include "filter/run_filter.h"

int main() {
  return namari::run_filter("namari", namari::sjis_lines, 932);
}
