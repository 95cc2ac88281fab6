// Shift_JIS characters: what a character is, how wide it is and how
// characters are ordered.  The rules are fixed byte ranges; they do not
// depend on the locale.
#ifndef NAMARI_LIBNAMARI_SJIS_H
#define NAMARI_LIBNAMARI_SJIS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libnamari/character.h"

namespace namari {

// 0x80-0x9F and 0xE0-0xFF start a two-byte character.  0x80 and 0xFD-0xFF
// count too; 0xA0-0xDF are one-byte (half-width) characters.
constexpr bool sjis_lead_byte(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

// The code is the character's bytes as a big-endian number, so all
// one-byte codes sort before all two-byte ones.
using sjis_char = character<std::uint16_t>;

// The character that starts at `pos` in `line` (pos < line.size()).  A lead
// byte with a byte after it forms a two-byte character, whatever that byte
// is (a NUL included); a lead byte that is the line's last byte stands alone,
// one byte wide, and its missing second byte counts as 0 in the code.
constexpr sjis_char sjis_char_code(std::string_view line, std::size_t pos) {
  const auto b = static_cast<unsigned char>(line[pos]);
  if (!sjis_lead_byte(b)) {
    return {b, 1};
  }
  const auto code = static_cast<std::uint16_t>(b << 8);
  if (pos + 1 == line.size()) {
    return {code, 1};
  }
  return {static_cast<std::uint16_t>(code | static_cast<unsigned char>(line[pos + 1])), 2};
}

// The Shift_JIS rules as the converter takes them.
struct sjis_chars {
  using code_type = std::uint16_t;
  static constexpr std::size_t max_width = 2;
  // A second byte may look like any other byte, so where characters start
  // depends on the lead bytes before.
  static constexpr bool self_synchronizing = false;
  static constexpr sjis_char at(std::string_view line, std::size_t pos) {
    return sjis_char_code(line, pos);
  }
};

// True when the text is made of whole two-byte characters only.
constexpr bool sjis_two_byte_only(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); i += 2) {
    if (sjis_char_code(s, i).width != 2) {
      return false;
    }
  }
  return true;
}

}  // namespace namari

#endif
