#include "libnamari/convert.h"
#include "libnamari/longest_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/converted.h"
#include "tests/examples.h"
#include "tests/hex.h"
#include "tests/model.h"
#include "tests/random_text.h"

namespace namari {
namespace {

using namespace std::string_view_literals;

TEST(ConvertLine, WorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, sjis_lines), e.out)
        << "input of " << e.in.size() << " bytes: " << e.in;
  }
}

TEST(ConvertLine, TerminatorOnlyTableCopiesEveryLine) {
  static constexpr vocabulary_entry rows[] = {{"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 1));
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, vocabulary_index<sjis_chars, rows>{}, 1), e.in);
  }
}

// Keys at the ends of the code range: the highest character, FF FF, shares
// its code with the terminator and the filler after it.
TEST(ConvertLine, KeysAtTheEndsOfTheCodeRange) {
  static constexpr vocabulary_entry rows[] = {
      {"\x81\x40", "<lowest>"}, {"\xFF\xFC", "<FFFC>"}, {"\xFF\xFF", "<highest>"}, {"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 8));
  const example cases[] = {
      {"\x81\x40\xFF\xFF", "<lowest><highest>"},
      {"\xFF\xFF\xFF\xFC\xFF\xFD", "<highest><FFFC>\xFF\xFD"},
      {"\xFF", "\xFF"},
      {"a\x81\x3F\x81\x40", "a\x81\x3F<lowest>"},
  };
  for (const example& e : cases) {
    EXPECT_EQ(converted(e.in, vocabulary_index<sjis_chars, rows>{}, 8), e.out);
  }
}

// A first character with many longer keys and many second characters,
// beside the lone character as a key: every key is still found, on random
// lines made of the keys' characters.
TEST(ConvertLine, ManyKeysFromOneCharacterAgreeWithTheModel) {
  static constexpr vocabulary_entry rows[] = {{"\x82\xA0", "<a>"},
                                              {"\x82\xA0\x82\xA0", "<aa>"},
                                              {"\x82\xA0\x82\xA2", "<ai>"},
                                              {"\x82\xA0\x82\xA4\x82\xA0", "<aua>"},
                                              {"\x82\xA0\x82\xA6", "<ae>"},
                                              {"\x82\xA0\x82\xA8", "<ao>"},
                                              {"\x82\xA2\x82\xA4\x82\xA6\x82\xA8", "<iueo>"},
                                              {"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 4));
  const model::converter model(rows, model::sjis_characters);
  static constexpr std::string_view pieces[] = {"\x82\xA0", "\x82\xA2", "\x82\xA4", "\x82\xA6",
                                                "\x82\xA8", "\x82",     "a",        "\n"};
  random_text text(5);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (std::size_t n = text.below(40); n > 0; --n) {
      line += text.pick(pieces);
    }
    ASSERT_EQ(hex(converted(line, vocabulary_index<sjis_chars, rows>{}, 4)),
              hex(model.convert(line)))
        << hex(line);
  }
}

// Short lines of plain ASCII are copied as they stand, and a key anywhere
// in one, or a key's first byte alone, is still found: every length and
// position around the sizes the converter copies in.
TEST(ConvertLine, ShortLinesWithAndWithoutAKey) {
  struct encoding_case {
    const line_converter& convert;
    std::string (*model)(std::string_view);
    std::string_view inserts[3];  // nothing, です, its first byte
  };
  const encoding_case cases[] = {
      {sjis_lines, model::convert, {"", "\x82\xC5\x82\xB7", "\x82"}},
      {utf8_lines, model::convert_utf8, {"", "\xE3\x81\xA7\xE3\x81\x99", "\xE3"}},
  };
  for (const encoding_case& c : cases) {
    for (std::size_t n = 0; n <= 100; ++n) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (const std::string_view insert : c.inserts) {
          std::string line(n, 'a');
          line.replace(at, insert.size(), insert);
          ASSERT_EQ(hex(converted(line, c.convert)), hex(c.model(line))) << hex(line);
        }
      }
    }
  }
}

// Converting a line in pieces, as a reader with a full buffer does, gives
// the same bytes as converting it whole, wherever the pieces are cut: the
// worked examples in one line, and an odd run of lead bytes long enough to
// pass from one 64-byte step into the next, after which どう is no key.
TEST(ConvertSettled, PiecesJoinToTheWholeLine) {
  std::string examples_line;
  for (const example& e : examples) {
    examples_line += e.in;
  }
  const std::string lead_run = std::string(51, 'a') + std::string(87, '\xF7') + "\x82\xC7\x82\xA4";
  for (const std::string& line : {examples_line, lead_run}) {
    const std::string whole = converted(line, sjis_lines);
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
      std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
      const convert_progress front =
          sjis_lines.convert_settled(std::string_view(line).substr(0, cut), out.data());
      ASSERT_LE(front.consumed, cut);
      const std::size_t rest = sjis_lines.convert_line(
          std::string_view(line).substr(front.consumed), out.data() + front.written);
      out.resize(front.written + rest);
      EXPECT_EQ(hex(out), hex(whole)) << "cut at " << cut;
    }
  }
}

// Many lines at once give what each line gives alone, with its line end
// written as the mode says: the tails of lines, keys cut by a line end and
// lines of every length, on random text.
std::string lines_by_model(std::string_view text, line_ends ends,
                           std::string (*convert)(std::string_view)) {
  std::string out;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      return out + convert(text);
    }
    std::string_view line = text.substr(0, lf);
    std::string_view end = ends == line_ends::crlf ? "\r\n" : "\n";
    if (ends == line_ends::kept && line.ends_with('\r')) {
      line.remove_suffix(1);
      end = "\r\n";
    }
    out += convert(line);
    out += end;
    text.remove_prefix(lf + 1);
  }
  return out;
}

template <const line_converter& Converter, bool Dos>
std::string lines_converted(std::string_view text) {
  std::string out(DIALECT_MAX_GROWTH * text.size(), '\0');
  out.resize((Dos ? Converter.convert_dos_lines : Converter.convert_unix_lines)(text, out.data()));
  return out;
}

TEST(ConvertLines, AsEachLineAloneWithItsLineEnd) {
  struct mode {
    const char* name;
    encoding chars;
    line_ends ends;
    std::string (*convert_lines)(std::string_view);
    std::string (*model_convert)(std::string_view);
  };
  const mode modes[] = {
      {"Shift_JIS, DOS text", encoding::sjis, line_ends::crlf, lines_converted<sjis_lines, true>,
       model::convert},
      {"UTF-8, Unix text", encoding::utf8, line_ends::kept, lines_converted<utf8_lines, false>,
       model::convert_utf8},
  };
  for (const mode& m : modes) {
    random_text text(99, m.chars);
    for (int i = 0; i < 3000; ++i) {
      const std::string input = text.stream(1 + text.below(12), i % 10 == 0 ? 200 : 12);
      ASSERT_EQ(hex(m.convert_lines(input)), hex(lines_by_model(input, m.ends, m.model_convert)))
          << m.name << ": " << hex(input);
    }
  }
}

// The SSE2 path, which processors without AVX2 take, gives the same bytes
// as the model whatever this machine has: lines, and texts of many lines.
template <class Index, line_ends Ends>
std::string by_sse2(std::string_view text) {
  using sse2 = longest_match<Index, simd_path::sse2>;
  std::string out(DIALECT_MAX_GROWTH * text.size(), '\0');
  if constexpr (Ends == line_ends::none) {
    out.resize(sse2::convert_line(text, out.data()));
  } else {
    out.resize(sse2::template convert<Ends>(text, text.size(), out.data()).written);
  }
  return out;
}

TEST(ConvertLine, Sse2PathAgreesWithTheModel) {
  using sjis_index = vocabulary_index<sjis_chars, sjis_vocabulary>;
  using utf8_index = vocabulary_index<utf8_chars, utf8_vocabulary>;
  struct path {
    const char* name;
    encoding chars;
    std::string (*line)(std::string_view);
    std::string (*lines)(std::string_view);
    line_ends ends;
    std::string (*model_convert)(std::string_view);
  };
  const path paths[] = {
      {"Shift_JIS", encoding::sjis, by_sse2<sjis_index, line_ends::none>,
       by_sse2<sjis_index, line_ends::crlf>, line_ends::crlf, model::convert},
      {"UTF-8", encoding::utf8, by_sse2<utf8_index, line_ends::none>,
       by_sse2<utf8_index, line_ends::kept>, line_ends::kept, model::convert_utf8},
  };
  for (const path& p : paths) {
    random_text text(17, p.chars);
    for (int i = 0; i < 20000; ++i) {
      const std::string line = text.line(text.below(40));
      ASSERT_EQ(hex(p.line(line)), hex(p.model_convert(line))) << p.name << " " << hex(line);
    }
    for (int i = 0; i < 1000; ++i) {
      const std::string input = text.stream(1 + text.below(12), i % 10 == 0 ? 200 : 12);
      ASSERT_EQ(hex(p.lines(input)), hex(lines_by_model(input, p.ends, p.model_convert)))
          << p.name << ": " << hex(input);
    }
  }
}

}  // namespace
}  // namespace namari
