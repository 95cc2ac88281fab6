// The library's C interface over the converter.
#include <namari/namari.h>

#include "convert/convert.h"

// Were the macro the smaller of the two, a line full of rows at the growth limit would run past
// the caller's buffer: 10 keys of 3 bytes can become 60 bytes.
static_assert(NAMARI_MAX_GROWTH == namari::DIALECT_MAX_GROWTH,
              "callers size their buffers by the macro");

// The view takes its length from `size`, so a NUL inside the line does not cut it short.
size_t namari_convert_sjis(const char* line, size_t size, char* out) {
  return namari::convert_line({line, size}, out, namari::vocabulary);
}

size_t namari_convert_utf8(const char* line, size_t size, char* out) {
  return namari::convert_line({line, size}, out, namari::vocabulary_utf8);
}
