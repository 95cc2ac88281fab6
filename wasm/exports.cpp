// What the WebAssembly module exports besides the library's functions: the
// output bound, a macro that a loader cannot read; converted text in UTF-16,
// from which JavaScript makes a string several times faster than from
// UTF-8; the settled front of an unfinished line, for the Node stream; and
// a whole text's replacements gathered into one array, since JavaScript
// cannot be called back from the module without emscripten's runtime.
#include <namari/namari.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "libnamari/utf8.h"

extern "C" {

size_t namari_wasm_filter_bound(size_t size) {
  return NAMARI_FILTER_BOUND(size);
}

// Writes the `size` bytes of UTF-8 at `text` into `out` in UTF-16, little
// endian as WebAssembly stores it, and returns the units written: one for
// each character, two for one above U+FFFF, and one U+FFFD for each byte
// that is not valid UTF-8, as a TextDecoder reads it.  So there are never
// more units than bytes.
[[gnu::flatten]] size_t namari_wasm_to_utf16(const char* text, size_t size, std::uint16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  std::uint16_t* q = out;
  for (size_t at = 0; at < size;) {
    // ASCII and valid three-byte sequences, nearly all of Japanese text,
    // directly; the rest by the converter's own reading.
    const unsigned b = in[at];
    if (b < 0x80) {
      *q++ = static_cast<std::uint16_t>(b);
      ++at;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && size - at >= 3) {
      const unsigned c1 = in[at + 1];
      const unsigned c2 = in[at + 2];
      const unsigned code = (b & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F);
      if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && code >= 0x800 &&
          (code < 0xD800 || code > 0xDFFF)) {
        *q++ = static_cast<std::uint16_t>(code);
        at += 3;
        continue;
      }
    }
    // Flattened: a call for each character, its result passed through
    // memory as WebAssembly passes a struct, would cost more than the rest.
    const namari::utf8_char c = namari::utf8_char_code({text, size}, at);
    if (c.code >= namari::INVALID_BYTE) {
      *q++ = 0xFFFD;
    } else if (c.code >= 0x10000) {
      *q++ = static_cast<std::uint16_t>(0xD800 + ((c.code - 0x10000) >> 10));
      *q++ = static_cast<std::uint16_t>(0xDC00 + (c.code & 0x3FF));
    } else {
      *q++ = static_cast<std::uint16_t>(c.code);
    }
    at += c.width;
  }
  return static_cast<size_t>(q - out);
}

// Converts the front of a line whose end has not come yet, as far as no
// byte that may follow can change it, as the programs do with a line longer
// than their buffer: a stream converts a line of any length in bounded
// memory and gives the bytes a whole-line conversion gives.  Stores the
// input bytes converted at `consumed` and returns the bytes written to
// `out`, which holds NAMARI_MAX_GROWTH * size bytes.
size_t namari_wasm_convert_settled(const char* front, size_t size, char* out, size_t* consumed) {
  const namari::convert_progress done =
      namari::active_implementation().utf8.convert_settled({front, size}, out);
  *consumed = done.consumed;
  return done.written;
}
}

// The layouts converter.js reads from memory, as a 32-bit module has them.
static_assert(sizeof(size_t) == 4);
static_assert(offsetof(namari_vocabulary_error, line) == 4 &&
              offsetof(namari_vocabulary_error, column) == 8 &&
              offsetof(namari_vocabulary_error, reason) == 12 &&
              sizeof(namari_vocabulary_error) == 268);
static_assert(sizeof(namari_replacement) == 20);

namespace {

// The replacements of one call, in an array that grows as they come, and
// the place of the line being converted in the text and in the output.
struct gathered {
  namari_replacement* all;
  size_t count;
  size_t room;
  bool failed;
  size_t input;
  size_t output;
};

void gather(void* context, const namari_replacement* replacement) {
  auto* g = static_cast<gathered*>(context);
  if (g->failed) {
    return;
  }
  if (g->count == g->room) {
    const size_t room = g->room == 0 ? 64 : 2 * g->room;
    void* grown = std::realloc(g->all, room * sizeof *g->all);
    if (grown == nullptr) {
      g->failed = true;
      return;
    }
    g->all = static_cast<namari_replacement*>(grown);
    g->room = room;
  }
  namari_replacement& r = g->all[g->count++];
  r = *replacement;
  r.input += g->input;
  r.output += g->output;
}

}  // namespace

extern "C" {

// Converts a whole UTF-8 text with the vocabulary into `out`, which holds
// its bound, by namari's text rules, as namari_filter does: a line ends at
// LF or CR LF, which is written back as it was read.  Line by line through
// namari_convert, since namari_filter would bring the Shift_JIS text rules
// and converter into the module too.  Stores at `found` the bytes written
// and, when `found[1]` is not 0 on the call, an array of the replacements
// made (for the caller to free) and their number.  Returns 0, or -1 when
// memory for the array ran out.
int namari_wasm_filter(const namari_vocabulary* vocabulary, const char* text, size_t size,
                       char* out, size_t found[3]) {
  gathered g{nullptr, 0, 0, false, 0, 0};
  const namari_replaced_fn replaced = found[1] != 0 ? gather : nullptr;
  size_t written = 0;
  for (size_t at = 0; at < size;) {
    // The line without its end (LF, CR LF, or none at the end of the text).
    const auto* lf = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const size_t next = lf != nullptr ? static_cast<size_t>(lf - text) + 1 : size;
    size_t line = next - at - (lf != nullptr ? 1 : 0);
    if (lf != nullptr && line > 0 && text[at + line - 1] == '\r') {
      --line;
    }
    g.input = at;
    g.output = written;
    written += namari_convert(vocabulary, text + at, line, out + written, replaced, &g);
    std::memcpy(out + written, text + at + line, next - at - line);
    written += next - at - line;
    at = next;
  }
  if (g.failed) {
    std::free(g.all);
    return -1;
  }
  found[0] = written;
  found[1] = reinterpret_cast<size_t>(g.all);
  found[2] = g.count;
  return 0;
}
}

// The module makes UTF-8 vocabularies alone, so that namari_convert never
// takes its branch for the built-in Shift_JIS one: the link puts this in
// the place of the Shift_JIS converter there, which would add a quarter
// to the module's size.
extern "C" size_t __wrap_namari_convert_sjis(const char*, size_t, char*) {
  __builtin_trap();
}
