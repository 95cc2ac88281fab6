// UTF-8 read into UTF-16, from which JavaScript makes a string several
// times faster than from UTF-8.
#include <cstddef>
#include <cstdint>

namespace {

// The bytes that may follow a lead byte: its second byte's range (which
// rules out overlong forms, surrogates and code points above U+10FFFF) and
// how many follow it in all.
struct lead {
  unsigned char low;
  unsigned char high;
  unsigned char follow;
};

lead lead_of(unsigned b) {
  if (b >= 0xC2 && b <= 0xDF) {
    return {0x80, 0xBF, 1};
  }
  if (b >= 0xE0 && b <= 0xEF) {
    return {static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF), 2};
  }
  if (b >= 0xF0 && b <= 0xF4) {
    return {static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF), 3};
  }
  return {0, 0, 0};  // no character starts with it
}

}  // namespace

extern "C" {

// Writes the `size` bytes of UTF-8 at `text` into `out` in UTF-16, little
// endian as WebAssembly stores it, and returns the units written: one for
// each character, two for one above U+FFFF, and one U+FFFD for each
// stretch of bytes that starts a sequence it does not finish, or for a byte
// that starts none, as a TextDecoder reads them.  So there are never more
// units than bytes.
size_t namari_wasm_to_utf16(const char* text, size_t size, std::uint16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  std::uint16_t* q = out;
  for (size_t at = 0; at < size;) {
    // ASCII and valid three-byte sequences, nearly all of Japanese text,
    // directly.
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
    const lead l = lead_of(b);
    std::uint32_t code = b & (0x3Fu >> l.follow);
    size_t n = 1;
    for (unsigned low = l.low, high = l.high; n <= l.follow && at + n < size; ++n) {
      const unsigned c = in[at + n];
      if (c < low || c > high) {
        break;
      }
      code = code << 6 | (c & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (l.follow == 0 || n <= l.follow) {
      *q++ = 0xFFFD;  // the bytes read so far; the next one starts afresh
    } else if (code >= 0x10000) {
      *q++ = static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10));
      *q++ = static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *q++ = static_cast<std::uint16_t>(code);
    }
    at += n;
  }
  return static_cast<size_t>(q - out);
}
}
