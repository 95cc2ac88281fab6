#include "convert/convert.h"
#include "convert/longest_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/converted.h"
#include "tests/examples.h"

namespace namari {
namespace {

using namespace std::string_view_literals;

TEST(ConvertLine, WorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, vocabulary), e.out)
        << "input of " << e.in.size() << " bytes: " << e.in;
  }
}

TEST(ConvertLine, TerminatorOnlyTableCopiesEveryLine) {
  static constexpr dialect_entry rows[] = {{"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 1));
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, compiled_vocabulary<sjis_chars, rows>{}), e.in);
  }
}

// Keys at the ends of the code range: the highest character, FF FF, shares
// its code with the terminator and the filler after it.
TEST(ConvertLine, KeysAtTheEndsOfTheCodeRange) {
  static constexpr dialect_entry rows[] = {
      {"\x81\x40", "<lowest>"}, {"\xFF\xFC", "<FFFC>"}, {"\xFF\xFF", "<highest>"}, {"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 8));
  const example cases[] = {
      {"\x81\x40\xFF\xFF", "<lowest><highest>"},
      {"\xFF\xFF\xFF\xFC\xFF\xFD", "<highest><FFFC>\xFF\xFD"},
      {"\xFF", "\xFF"},
      {"a\x81\x3F\x81\x40", "a\x81\x3F<lowest>"},
  };
  for (const example& e : cases) {
    EXPECT_EQ(converted(e.in, compiled_vocabulary<sjis_chars, rows>{}, 8), e.out);
  }
}

// Converting a line in pieces, as a reader with a full buffer does, gives
// the same bytes as converting it whole, wherever the pieces are cut.
TEST(ConvertSettled, PiecesJoinToTheWholeLine) {
  std::string line;
  for (const example& e : examples) {
    line += e.in;
  }
  const std::string whole = converted(line, vocabulary);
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
