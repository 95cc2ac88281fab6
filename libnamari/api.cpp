// The library's C interface over the converter and the line loop.
#include <namari/namari.h>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "libnamari/line_loop.h"

static_assert(NAMARI_MAX_GROWTH == namari::DIALECT_MAX_GROWTH,
              "callers size their buffers by the macro");
static_assert(NAMARI_FILTER_BOUND(1) >= namari::DIALECT_MAX_GROWTH + 2,
              "a one-byte text may double and gain CR LF");

// A call for each line, through the implementation in use as it stands.
size_t namari_convert_sjis(const char* line, size_t size, char* out) {
  return namari::in_use().sjis.convert_line({line, size}, out);
}

size_t namari_convert_utf8(const char* line, size_t size, char* out) {
  return namari::in_use().utf8.convert_line({line, size}, out);
}

size_t namari_filter_sjis(const char* text, size_t size, char* out) {
  return size == 0
             ? 0
             : namari::filter_dos_text(namari::active_implementation().sjis, {text, size}, out);
}

size_t namari_filter_utf8(const char* text, size_t size, char* out) {
  return size == 0 ? 0
                   : namari::convert_text(namari::active_implementation().utf8, namari::unix_text,
                                          {text, size}, out);
}
