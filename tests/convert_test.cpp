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

class ConvertLine : public each_kernel {};
class ConvertSettled : public each_kernel {};
NAMARI_ON_EACH_KERNEL(ConvertLine);
NAMARI_ON_EACH_KERNEL(ConvertSettled);

TEST_P(ConvertLine, WorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, kernel().sjis), e.out)
        << "input of " << e.in.size() << " bytes: " << e.in;
  }
}

TEST_P(ConvertLine, TerminatorOnlyTableCopiesEveryLine) {
  static constexpr vocabulary_entry rows[] = {{"", ""}};
  static_assert(well_formed<sjis_chars>(rows, 1));
  for (const example& e : examples) {
    EXPECT_EQ(converted(e.in, vocabulary_index<sjis_chars, rows>{}, 1), e.in);
  }
}

// Keys at the ends of the code range: the highest character, FF FF, shares
// its code with the terminator and the filler after it.
TEST_P(ConvertLine, KeysAtTheEndsOfTheCodeRange) {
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
TEST_P(ConvertLine, ManyKeysFromOneCharacterAgreeWithTheModel) {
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
// position around the sizes the converter copies in, on each kernel.
TEST(ConvertLineOnEachKernel, ShortLinesWithAndWithoutAKey) {
  struct encoding_case {
    encoding chars;
    std::string (*model)(std::string_view);
    std::string_view inserts[3];  // nothing, です, its first byte
  };
  const encoding_case cases[] = {
      {encoding::sjis, model::convert, {"", "\x82\xC5\x82\xB7", "\x82"}},
      {encoding::utf8, model::convert_utf8, {"", "\xE3\x81\xA7\xE3\x81\x99", "\xE3"}},
  };
  for (const encoding_case& c : cases) {
    for (std::size_t n = 0; n <= 100; ++n) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (const std::string_view insert : c.inserts) {
          std::string line(n, 'a');
          line.replace(at, insert.size(), insert);
          const std::string expected = hex(c.model(line));
          ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
            ASSERT_EQ(hex(converted(line, converter_of(kernel, c.chars))), expected)
                << kernel.name << ", " << hex(line);
          }));
        }
      }
    }
  }
}

// Converting a line in pieces, as a reader with a full buffer does, gives
// the same bytes as converting it whole, wherever the pieces are cut: the
// worked examples in one line, and an odd run of lead bytes long enough to
// pass from one 64-byte step into the next, after which どう is no key.
TEST_P(ConvertSettled, PiecesJoinToTheWholeLine) {
  std::string examples_line;
  for (const example& e : examples) {
    examples_line += e.in;
  }
  const std::string lead_run = std::string(51, 'a') + std::string(87, '\xF7') + "\x82\xC7\x82\xA4";
  for (const std::string& line : {examples_line, lead_run}) {
    const line_converter& sjis = kernel().sjis;
    const std::string whole = converted(line, sjis);
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
      std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
      const convert_progress front =
          sjis.convert_settled(std::string_view(line).substr(0, cut), out.data());
      ASSERT_LE(front.consumed, cut);
      const std::size_t rest = sjis.convert_line(std::string_view(line).substr(front.consumed),
                                                 out.data() + front.written);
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

std::string lines_converted(std::size_t (*convert)(std::string_view, char*),
                            std::string_view text) {
  std::string out(DIALECT_MAX_GROWTH * text.size(), '\0');
  out.resize(convert(text, out.data()));
  return out;
}

TEST(ConvertLinesOnEachKernel, AsEachLineAloneWithItsLineEnd) {
  struct mode {
    const char* name;
    encoding chars;
    line_ends ends;
    std::string (*model_convert)(std::string_view);
  };
  const mode modes[] = {
      {"Shift_JIS, DOS text", encoding::sjis, line_ends::crlf, model::convert},
      {"UTF-8, Unix text", encoding::utf8, line_ends::kept, model::convert_utf8},
  };
  for (const mode& m : modes) {
    random_text text(99, m.chars);
    for (int i = 0; i < 3000; ++i) {
      const std::string input = text.stream(1 + text.below(12), i % 10 == 0 ? 200 : 12);
      const std::string expected = hex(lines_by_model(input, m.ends, m.model_convert));
      ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
        const line_converter& convert = converter_of(kernel, m.chars);
        const auto lines =
            m.ends == line_ends::crlf ? convert.convert_dos_lines : convert.convert_unix_lines;
        ASSERT_EQ(hex(lines_converted(lines, input)), expected)
            << kernel.name << ", " << m.name << ": " << hex(input);
      }));
    }
  }
}

}  // namespace
}  // namespace namari
