// UTF-8 characters: a valid, shortest-form sequence is one character whose
// code is its code point.  Any other byte (a stray continuation byte, a cut
// or overlong sequence, a surrogate, anything above U+10FFFF) is a
// character of its own, one byte wide, whose code lies above every code
// point, so that it equals no character of a key.
#ifndef NAMARI_CONVERT_UTF8_H
#define NAMARI_CONVERT_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/character.h"

namespace namari {

using utf8_char = character<std::uint32_t>;

// A byte that starts no valid sequence has the code INVALID_BYTE + byte.
inline constexpr std::uint32_t INVALID_BYTE = 0x110000;

// The character that starts at `pos` in `line` (pos < line.size()).
constexpr utf8_char utf8_char_code(std::string_view line, std::size_t pos) {
  const auto b = static_cast<unsigned char>(line[pos]);
  if (b < 0x80) {
    return {b, 1};
  }
  const utf8_char invalid{INVALID_BYTE + b, 1};
  // The second byte's range rules out overlong forms (E0, F0), surrogates
  // (ED) and code points above U+10FFFF (F4).
  std::uint8_t width = 0;
  std::uint32_t code = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    width = 2;
    code = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    width = 3;
    code = b & 0x0Fu;
    low = b == 0xE0 ? 0xA0 : low;
    high = b == 0xED ? 0x9F : high;
  } else if (b >= 0xF0 && b <= 0xF4) {
    width = 4;
    code = b & 0x07u;
    low = b == 0xF0 ? 0x90 : low;
    high = b == 0xF4 ? 0x8F : high;
  } else {
    return invalid;
  }
  if (line.size() - pos < width) {
    return invalid;
  }
  const auto second = static_cast<unsigned char>(line[pos + 1]);
  if (second < low || second > high) {
    return invalid;
  }
  code = code << 6 | (second & 0x3Fu);
  for (std::size_t i = 2; i < width; ++i) {
    const auto next = static_cast<unsigned char>(line[pos + i]);
    if ((next & 0xC0u) != 0x80) {
      return invalid;
    }
    code = code << 6 | (next & 0x3Fu);
  }
  return {code, width};
}

// The UTF-8 rules as the converter takes them.
struct utf8_chars {
  using code_type = std::uint32_t;
  static constexpr std::size_t max_width = 4;
  static constexpr utf8_char at(std::string_view line, std::size_t pos) {
    return utf8_char_code(line, pos);
  }
};

// True when the text is made of valid characters only.
constexpr bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const utf8_char c = utf8_char_code(s, i);
    if (c.code >= INVALID_BYTE) {
      return false;
    }
    i += c.width;
  }
  return true;
}

}  // namespace namari

#endif
