#include "libnamari/sjis.h"

#include "libnamari/vocabulary.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace namari {
namespace {

struct char_case {
  std::string_view line;
  std::size_t pos;
  std::uint16_t code;
  std::uint8_t width;
};

TEST(CharCode, ByTheLeadByteRanges) {
  using namespace std::string_view_literals;
  const char_case cases[] = {
      {"A", 0, 0x41, 1},
      {"\xB1", 0, 0xB1, 1},          // half-width katakana
      {"\xA0", 0, 0xA0, 1},          // not a lead byte
      {"\xDF\x81\x40", 0, 0xDF, 1},  // the last one-byte code
      {"\x82\xA0", 0, 0x82A0, 2},    // hiragana a
      {"\x80\x41", 0, 0x8041, 2},    // 0x80 leads
      {"\x9F\xFC", 0, 0x9FFC, 2},
      {"\xE0\x40", 0, 0xE040, 2},
      {"\xFD\x41", 0, 0xFD41, 2},
      {"\xFE\x41", 0, 0xFE41, 2},
      {"\xFF\x41", 0, 0xFF41, 2},
      {"\x82\x82", 0, 0x8282, 2},   // the second byte is never tested
      {"a\x82", 1, 0x8200, 1},      // a lone lead byte at the end of the line
      {"\x82\0a"sv, 0, 0x8200, 2},  // a NUL inside the line is a second byte like any other
      {"\0"sv, 0, 0x00, 1},         // NUL is an ordinary one-byte character
      {"\x81\x40\x83\x4A", 2, 0x834A, 2},
  };
  for (const char_case& c : cases) {
    const sjis_char got = sjis_char_code(c.line, c.pos);
    EXPECT_EQ(got.code, c.code) << "at " << c.pos << " of a " << c.line.size() << "-byte line";
    EXPECT_EQ(got.width, c.width) << "at " << c.pos << " of a " << c.line.size() << "-byte line";
  }
}

// The order rows must be in: by character code, a proper prefix first.
TEST(KeyOrder, ByCodeThenPrefixFirst) {
  const std::pair<std::string_view, std::string_view> ascending[] = {
      {"\xDF", "\x81\x40"},              // half-width kana before every two-byte character
      {"\x82\xA0", "\x82\xA0\x82\xC8"},  // a proper prefix before its extension
      {"\x82\xFC", "\x83\x40"},          // by first byte, then second byte
      {"\x82\xA0\x82\xFC", "\x82\xA2"},
      {"A", "\xA0"},
  };
  for (const auto& [low, high] : ascending) {
    EXPECT_TRUE(key_less<sjis_chars>(low, high)) << low << " before " << high;
    EXPECT_FALSE(key_less<sjis_chars>(high, low)) << low << " before " << high;
  }
  EXPECT_FALSE(key_less<sjis_chars>("\x82\xA0", "\x82\xA0"));
}

}  // namespace
}  // namespace namari
