// UTF-8 characters, and the UTF-8 converter shown to pass through unchanged
// what the road through code page 932 would lose.
#include "libnamari/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "libnamari/convert.h"
#include "tests/converted.h"
#include "tests/hex.h"

namespace namari {
namespace {

using namespace std::string_view_literals;

TEST(Utf8CharCode, ValidShortestFormsOnly) {
  struct char_case {
    std::string_view line;
    std::uint32_t code;
    std::uint8_t width;
  };
  const char_case cases[] = {
      {"A", 0x41, 1},
      {"\0"sv, 0, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE3\x81\x82", 0x3042, 3},  // あ
      {"\xED\x9F\xBF", 0xD7FF, 3},  // just below the surrogates
      {"\xEE\x80\x80", 0xE000, 3},  // just above them
      {"\xEF\xBD\xB6", 0xFF76, 3},  // half-width カ
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},  // an emoji
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Each of these is one byte standing alone.
      {"\x80", INVALID_BYTE + 0x80, 1},              // a stray continuation byte
      {"\xC0\xAF", INVALID_BYTE + 0xC0, 1},          // overlong
      {"\xC1\xBF", INVALID_BYTE + 0xC1, 1},          // overlong
      {"\xE0\x9F\xBF", INVALID_BYTE + 0xE0, 1},      // overlong
      {"\xF0\x8F\xBF\xBF", INVALID_BYTE + 0xF0, 1},  // overlong
      {"\xED\xA0\x80", INVALID_BYTE + 0xED, 1},      // a surrogate
      {"\xF4\x90\x80\x80", INVALID_BYTE + 0xF4, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", INVALID_BYTE + 0xF5, 1},
      {"\xFF", INVALID_BYTE + 0xFF, 1},
      {"\xE3\x81", INVALID_BYTE + 0xE3, 1},      // cut by the end of the line
      {"\xE3\x81\x41", INVALID_BYTE + 0xE3, 1},  // cut by another character
      {"\xC2", INVALID_BYTE + 0xC2, 1},
  };
  for (const char_case& c : cases) {
    const utf8_char got = utf8_char_code(c.line, 0);
    EXPECT_EQ(got.code, c.code) << hex(c.line);
    EXPECT_EQ(got.width, c.width) << hex(c.line);
  }
}

class ConvertUtf8 : public each_kernel {};
NAMARI_ON_EACH_KERNEL(ConvertUtf8);

// Bytes that are no character and characters beyond code page 932 are
// copied as they are, and no key matches through them.
TEST_P(ConvertUtf8, OtherTextPassesThroughUnchanged) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"私は学生です。😀", "おいだば学生だす。😀"},
      {"私😀は", "おい😀は"},                  // 私は is broken by the emoji
      {"私\x80は", "おい\x80は"},            // and by a stray byte
      {"です\xE3\x81", "だす\xE3\x81"},      // a character cut by the end of the line
      {"でしょ\xE3\x81", "ですょ\xE3\x81"},  // でしょう。 fails at the cut character
      {"でしょ", "でしょ"},                  // but a line that ends in でしょ keeps it
      {"でしょ\xED\xA0\x80う。", "ですょ\xED\xA0\x80う。"},  // a surrogate
      {"\xC0\xAFカ", "\xC0\xAFガ"},                          // an overlong form
      {"カ〜", "ガ〜"},              // 〜 (U+301C), which code page 932 turns into ～ (U+FF5E)
      {"𠮷野家です", "𠮷野家だす"},  // a kanji beyond code page 932
      {"\xEF\xBD\xB6", "\xEF\xBD\xB6"},  // half-width ｶ matches nothing
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(converted(in, kernel().utf8), out) << in;
  }
}

}  // namespace
}  // namespace namari
