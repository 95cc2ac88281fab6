// The library's version, for a program to check at run time.
#include <namari/namari.h>

const char* namari_version() {
  return NAMARI_VERSION;
}
