// What the WebAssembly module exports besides the library's functions: the
// output bound, a macro that a loader cannot read; converted text in UTF-16,
// from which JavaScript makes a string several times faster than from
// UTF-8; the vocabulary as text, so that the page shows the very rows the
// converter uses; and the settled front of an unfinished line, for the Node
// stream.
#include <namari/namari.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "libnamari/convert.h"
#include "libnamari/utf8.h"
#include "libnamari/utf8_vocabulary.h"

namespace {

// Each row as "key<TAB>replacement<LF>"; no key or replacement holds either.
constexpr std::size_t vocabulary_text_size() {
  std::size_t size = 0;
  for (const namari::vocabulary_entry& row : namari::utf8_vocabulary) {
    if (!row.key.empty()) {
      size += row.key.size() + 1 + row.replacement.size() + 1;
    }
  }
  return size;
}

constexpr auto vocabulary_text = [] {
  std::array<char, vocabulary_text_size()> text{};
  std::size_t at = 0;
  for (const namari::vocabulary_entry& row : namari::utf8_vocabulary) {
    if (row.key.empty()) {
      continue;
    }
    for (char c : row.key) {
      text[at++] = c;
    }
    text[at++] = '\t';
    for (char c : row.replacement) {
      text[at++] = c;
    }
    text[at++] = '\n';
  }
  return text;
}();

}  // namespace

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

const char* namari_wasm_vocabulary() {
  return vocabulary_text.data();
}

size_t namari_wasm_vocabulary_size() {
  return vocabulary_text.size();
}

// Converts the front of a line whose end has not come yet, as far as no
// byte that may follow can change it, as the programs do with a line longer
// than their buffer: a stream converts a line of any length in bounded
// memory and gives the bytes a whole-line conversion gives.  Stores the
// input bytes converted at `consumed` and returns the bytes written to
// `out`, which holds NAMARI_MAX_GROWTH * size bytes.
size_t namari_wasm_convert_settled(const char* front, size_t size, char* out, size_t* consumed) {
  const namari::convert_progress done = namari::utf8_lines.convert_settled({front, size}, out);
  *consumed = done.consumed;
  return done.written;
}
}
