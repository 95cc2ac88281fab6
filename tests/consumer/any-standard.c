/* The header in any C from C89 and any C++ from C++11: its C functions
   need nothing newer. */
#include <namari/namari.h>

int main(void) {
  char out[8];
  return namari_convert_utf8("a", 1, out) == 1 ? 0 : 1;
}
