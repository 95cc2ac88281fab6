// The library's C interface over the converter and the line loop.
#include <namari/namari.h>

#include <algorithm>
#include <cstring>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "libnamari/line_loop.h"

static_assert(NAMARI_MAX_GROWTH == namari::DIALECT_MAX_GROWTH,
              "callers size their buffers by the macro");
static_assert(NAMARI_FILTER_BOUND(1) >= namari::DIALECT_MAX_GROWTH + 2,
              "a one-byte text may double and gain CR LF");

namespace {

// namari-sjis's DOS text through the line loop, as the program reads it, but
// from memory.  The text ends at its first SUB; without a CR before that it
// needs no translation and is converted in one pass.
std::size_t filter_dos_text(std::string_view text, char* out) {
  using namespace namari;
  if (const void* sub = std::memchr(text.data(), '\x1a', text.size())) {
    text = {text.data(), static_cast<std::size_t>(static_cast<const char*>(sub) - text.data())};
  }
  if (std::memchr(text.data(), '\r', text.size()) == nullptr) {
    return convert_text(active_implementation().sjis, dos_text, text, out);
  }
  line_buffers<LINE_BUFFER_SIZE> buffers;
  line_loop loop(encoding::sjis, buffers);
  char* q = out;
  while (!text.empty() && !loop.ended()) {
    const std::span<char> space = loop.space();
    const std::size_t n = std::min(space.size(), text.size());
    std::memcpy(space.data(), text.data(), n);
    text.remove_prefix(n);
    const std::string_view done = loop.take(n);
    q = std::copy(done.begin(), done.end(), q);
  }
  const std::string_view rest = loop.finish();
  return static_cast<std::size_t>(std::copy(rest.begin(), rest.end(), q) - out);
}

}  // namespace

// A call for each line, through the implementation in use as it stands.
size_t namari_convert_sjis(const char* line, size_t size, char* out) {
  return namari::in_use().sjis.convert_line({line, size}, out);
}

size_t namari_convert_utf8(const char* line, size_t size, char* out) {
  return namari::in_use().utf8.convert_line({line, size}, out);
}

size_t namari_filter_sjis(const char* text, size_t size, char* out) {
  return size == 0 ? 0 : filter_dos_text({text, size}, out);
}

size_t namari_filter_utf8(const char* text, size_t size, char* out) {
  return size == 0 ? 0
                   : namari::convert_text(namari::active_implementation().utf8, namari::unix_text,
                                          {text, size}, out);
}
