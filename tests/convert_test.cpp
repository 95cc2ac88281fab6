#include "convert/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace namari {
namespace {

using namespace std::string_view_literals;

std::string convert(std::string_view line, const dialect& table = vocabulary) {
  std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
  out.resize(convert_line(line, out.data(), table));
  return out;
}

struct example {
  std::string_view in;
  std::string_view out;
};

// Lines in Shift_JIS bytes, with their text beside them.
constexpr example examples[] = {
    // 私は学生です。 → おいだば学生だす。
    {"\x8E\x84\x82\xCD\x8Aw\x90\xB6\x82\xC5\x82\xB7\x81\x42",
     "\x82\xA8\x82\xA2\x82\xBE\x82\xCE\x8Aw\x90\xB6\x82\xBE\x82\xB7\x81\x42"},
    // ありません → ねっす。
    {"\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", "\x82\xCB\x82\xC1\x82\xB7\x81\x42"},
    // ありません。 → ねえっす。
    {"\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42",
     "\x82\xCB\x82\xA6\x82\xC1\x82\xB7\x81\x42"},
    // でしょう。 → だすべ。
    {"\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81\x42", "\x82\xBE\x82\xB7\x82\xD7\x81\x42"},
    // でしょ → でしょ: a key cut off by the line end is copied as it stands
    {"\x82\xC5\x82\xB5\x82\xE5", "\x82\xC5\x82\xB5\x82\xE5"},
    // でしX → ですX
    {"\x82\xC5\x82\xB5X", "\x82\xC5\x82\xB7X"},
    // 省略しますX → はしょるっすX
    {"\x8F\xC8\x97\xAA\x82\xB5\x82\xDC\x82\xB7X",
     "\x82\xCD\x82\xB5\x82\xE5\x82\xE9\x82\xC1\x82\xB7X"},
    // くださいませ → けれませ
    {"\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x82\xDC\x82\xB9", "\x82\xAF\x82\xEA\x82\xDC\x82\xB9"},
    // しかし、わたしはいいです。 → んだども、おいはいだす。
    {"\x82\xB5\x82\xA9\x82\xB5\x81\x41\x82\xED\x82\xBD\x82\xB5\x82\xCD\x82\xA2\x82\xA2\x82\xC5\x82"
     "\xB7\x81\x42",
     "\x82\xF1\x82\xBE\x82\xC7\x82\xE0\x81\x41\x82\xA8\x82\xA2\x82\xCD\x82\xA2\x82\xBE\x82\xB7\x81"
     "\x42"},
    // まずはどうぞ → まんずなんとぞ
    {"\x82\xDC\x82\xB8\x82\xCD\x82\xC7\x82\xA4\x82\xBC",
     "\x82\xDC\x82\xF1\x82\xB8\x82\xC8\x82\xF1\x82\xC6\x82\xBC"},
    // ていること → てらごど
    {"\x82\xC4\x82\xA2\x82\xE9\x82\xB1\x82\xC6", "\x82\xC4\x82\xE7\x82\xB2\x82\xC7"},
    // みっともないでしょう。 → みったぐねだすべ。
    {"\x82\xDD\x82\xC1\x82\xC6\x82\xE0\x82\xC8\x82\xA2\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81\x42",
     "\x82\xDD\x82\xC1\x82\xBD\x82\xAE\x82\xCB\x82\xBE\x82\xB7\x82\xD7\x81\x42"},
    // カ and the half-width byte B6 → ガ and B6
    {"\x83J\xB6", "\x83K\xB6"},
    // ありませ and a lone lead byte → あるませ and the byte
    {"\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82", "\x82\xA0\x82\xE9\x82\xDC\x82\xB9\x82"},
    {"", ""},
    {"namari reads text, 1 line at a time.", "namari reads text, 1 line at a time."},
    {"\x8A\xBF\x8E\x9A", "\x8A\xBF\x8E\x9A"},  // 漢字: past the first character of every key
    {"\xFF\xFF\xFD\x41", "\xFF\xFF\xFD\x41"},  // two-byte characters above every key
    {"\x8E\x84\0\x82\xCD"sv, "\x82\xA8\x82\xA2\0\x82\xCD"sv},  // 私 NUL は: NUL is an ordinary byte
    {"\x82\0\x82\xA9"sv, "\x82\0\x82\xAA"sv},  // a lead byte and NUL, then か → が
    {"\x82\xB5\x82", "\x82\xB7\x82"},          // し and a lone lead byte: す and the byte
    {"\x82", "\x82"},
};

TEST(ConvertLine, WorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(convert(e.in), e.out) << "input of " << e.in.size() << " bytes: " << e.in;
  }
}

TEST(ConvertLine, TerminatorOnlyTableCopiesEveryLine) {
  static constexpr dialect_entry rows[] = {{"", ""}};
  static constexpr auto first_codes = first_codes_of(rows);
  static_assert(well_formed(rows, 1));
  for (const example& e : examples) {
    EXPECT_EQ(convert(e.in, {rows, first_codes}), e.in);
  }
}

// Keys at the ends of the code range: the highest character, FF FF, shares
// its code with the terminator and the filler after it.
TEST(ConvertLine, KeysAtTheEndsOfTheCodeRange) {
  static constexpr dialect_entry rows[] = {
      {"\x81\x40", "<lowest>"}, {"\xFF\xFC", "<FFFC>"}, {"\xFF\xFF", "<highest>"}, {"", ""}};
  static constexpr auto first_codes = first_codes_of(rows);
  static_assert(well_formed(rows, 8));
  const example cases[] = {
      {"\x81\x40\xFF\xFF", "<lowest><highest>"},
      {"\xFF\xFF\xFF\xFC\xFF\xFD", "<highest><FFFC>\xFF\xFD"},
      {"\xFF", "\xFF"},
      {"a\x81\x3F\x81\x40", "a\x81\x3F<lowest>"},
  };
  for (const example& e : cases) {
    std::string out(8 * e.in.size(), '\0');
    out.resize(convert_line(e.in, out.data(), {rows, first_codes}));
    EXPECT_EQ(out, e.out);
  }
}

// Converting a line in pieces, as a reader with a full buffer does, gives
// the same bytes as converting it whole, wherever the pieces are cut.
TEST(ConvertSettled, PiecesJoinToTheWholeLine) {
  std::string line;
  for (const example& e : examples) {
    line += e.in;
  }
  const std::string whole = convert(line);
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
    const convert_progress front =
        convert_settled(std::string_view(line).substr(0, cut), out.data());
    ASSERT_LE(front.consumed, cut);
    const std::size_t rest =
        convert_line(std::string_view(line).substr(front.consumed), out.data() + front.written);
    out.resize(front.written + rest);
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace namari
