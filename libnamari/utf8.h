// UTF-8 characters: a valid, shortest-form sequence is one character whose
// code is its code point.  Any other byte (a stray continuation byte, a cut
// or overlong sequence, a surrogate, anything above U+10FFFF) is a
// character of its own, one byte wide, whose code lies above every code
// point, so that it equals no character of a key.
#ifndef NAMARI_LIBNAMARI_UTF8_H
#define NAMARI_LIBNAMARI_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libnamari/character.h"

namespace namari {

using utf8_char = character<std::uint32_t>;

// A byte that starts no valid sequence has the code INVALID_BYTE + byte.
inline constexpr std::uint32_t INVALID_BYTE = 0x110000;

// The character that starts at `pos` in `line` (pos < line.size()).  The
// first byte gives the length; the bytes after it must be continuation
// bytes, and the code point they spell must need that length (not an
// overlong form) and be neither a surrogate nor above U+10FFFF.
constexpr utf8_char utf8_char_code(std::string_view line, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(line[pos + i]); };
  const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80; };
  const std::size_t left = line.size() - pos;
  const std::uint32_t b = byte(0);
  const utf8_char invalid{INVALID_BYTE + b, 1};
  if (b < 0x80) {
    return {b, 1};
  }
  if (b < 0xC2) {  // a continuation byte, or the start of an overlong form
    return invalid;
  }
  if (b < 0xE0) {
    if (left < 2 || !follows(1)) {
      return invalid;
    }
    return {(b & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
  }
  if (b < 0xF0) {
    if (left < 3 || !follows(1) || !follows(2)) {
      return invalid;
    }
    const std::uint32_t code = (b & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) {
      return invalid;
    }
    return {code, 3};
  }
  if (b < 0xF5) {
    if (left < 4 || !follows(1) || !follows(2) || !follows(3)) {
      return invalid;
    }
    const std::uint32_t code =
        (b & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
    if (code < 0x10000 || code > 0x10FFFF) {
      return invalid;
    }
    return {code, 4};
  }
  return invalid;
}

// The UTF-8 rules as the converter takes them.
struct utf8_chars {
  using code_type = std::uint32_t;
  static constexpr std::size_t max_width = 4;
  // A continuation byte never starts a valid character, so every other
  // byte starts one, whatever comes before it.
  static constexpr bool self_synchronizing = true;
  static constexpr utf8_char at(std::string_view line, std::size_t pos) {
    return utf8_char_code(line, pos);
  }
};

// True when the text is made of valid characters only.
constexpr bool utf8_valid_only(std::string_view s) {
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
