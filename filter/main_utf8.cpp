// namari-utf8: namari for UTF-8 text.
#include "filter/run_filter.h"

int main() {
  return namari::run_filter("namari-utf8", namari::utf8_lines, 65001);
}
