// Shift_JIS characters: what a character is, how wide it is and how
// characters are ordered.  The rules are fixed byte ranges; they do not
// depend on the locale.
#ifndef NAMARI_CONVERT_SJIS_H
#define NAMARI_CONVERT_SJIS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace namari {

// 0x80-0x9F and 0xE0-0xFF start a two-byte character.  0x80 and 0xFD-0xFF
// count too; 0xA0-0xDF are one-byte (half-width) characters.
constexpr bool is_lead_byte(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

struct sjis_char {
  std::uint16_t code;  // compared as an unsigned number: all one-byte codes sort first
  std::uint8_t width;  // bytes the character takes in the line: 1 or 2
};

// The character that starts at `pos` in `line` (pos < line.size()).  A lead
// byte with a byte after it forms a two-byte character, whatever that byte
// is (a NUL included); a lead byte that is the line's last byte stands alone,
// one byte wide, and its missing second byte counts as 0 in the code.
constexpr sjis_char char_code(std::string_view line, std::size_t pos) {
  const auto b = static_cast<unsigned char>(line[pos]);
  if (!is_lead_byte(b)) {
    return {b, 1};
  }
  const auto code = static_cast<std::uint16_t>(b << 8);
  if (pos + 1 == line.size()) {
    return {code, 1};
  }
  return {static_cast<std::uint16_t>(code | static_cast<unsigned char>(line[pos + 1])), 2};
}

}  // namespace namari

#endif
