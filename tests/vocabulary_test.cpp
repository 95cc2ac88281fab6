// Vocabularies read at run time: the file's rules and errors, and the
// converter over any vocabulary against the plain model.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "libnamari/convert.h"
#include "libnamari/runtime_vocabulary.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/hex.h"
#include "tests/kernels.h"
#include "tests/model.h"
#include "tests/random_text.h"
#include "tests/random_vocabulary.h"

namespace namari {
namespace {

using namespace std::string_literals;

// Vocabulary text held in memory goes through load, which leaves either a sorted table or
// printable error lines in a `loaded`, and the tests then compare the table as text or convert
// with it. The random tests compare the trie's output with the model's in three ways: a line at
// once, a line in two pieces, and whole lines of a text. The last test turns the compiled-in rows
// into a file and expects both converters to agree. Conversions write into a buffer sized
// beforehand from a growth factor and the input's size, which is then cut to the length returned.
std::span<const vocabulary_entry> builtin(encoding e) {
  const std::span<const vocabulary_entry> all =
      e == encoding::utf8 ? std::span<const vocabulary_entry>(utf8_vocabulary)
                          : std::span<const vocabulary_entry>(sjis_vocabulary);
  // The array's last element is left out, so it reaches neither the base of a load nor the file
  // built from these rows. The array must not be empty, or size() - 1 would wrap.
  return all.first(all.size() - 1);
}

// The errors of a load as "SOURCE:LINE: reason" lines.
struct loaded {
  runtime_vocabulary v;
  // Empty after a load without errors, which is how the tests tell success. load appends here, so
  // each load needs a fresh `loaded`.
  std::string errors;
};

void load(loaded& l, encoding e, std::vector<vocabulary_source> sources,
          std::span<const vocabulary_entry> base = {}) {
  vocabulary_error errors[MAX_VOCABULARY_ERRORS];
  // Only the first n elements of errors are read below. Each one's source is an index into this
  // same vector, so the names come out right only while its order is unchanged.
  const std::size_t n = build_vocabulary(e, base, sources, l.v, errors);
  for (std::size_t i = 0; i < n; ++i) {
    l.errors += std::string(sources[errors[i].source].name) + ":" + std::to_string(errors[i].line) +
                ": " + errors[i].reason + "\n";
  }
}

// Rows come in table order, so comparing this string checks the sorting as well as the contents.
// An empty replacement shows as "a=;".
std::string rows(const runtime_vocabulary& v) {
  std::string s;
  for (std::size_t i = 0; i < v.table.size(); ++i) {
    s.append(v.table.key(i)).append("=").append(v.table.replacement(i)).append(";");
  }
  return s;
}

struct file_case {
  const char* what;
  encoding chars;
  std::string text;
  std::string rows_or_errors;  // the rows when it loads, else the errors
};

// Columns count characters: in "あい" TAB 0xE3 0x81 the broken sequence is the eighth byte but is
// reported at column 4. The Shift_JIS rows expect 0xB1 before 0x82 0xA0, which plain byte order
// would reverse. The text with a NUL needs its s suffix, since a plain literal would end at the
// NUL when made into a std::string.
const file_case file_cases[] = {
    {"entries sorted by key; comments, empty lines and CR LF skipped; a replacement may be empty",
     encoding::utf8, "\xEF\xBB\xBF# mine\r\n\nです\tだす\r\na\t\nコマンド\tコマンド\n",
     "a=;です=だす;コマンド=コマンド;"},
    {"a last line without LF", encoding::utf8, "あ\tい", "あ=い;"},
    {"Shift_JIS, one-byte characters sorted before two-byte ones", encoding::sjis,
     "\x82\xA0\tx\n\xB1\ty\n\x83\x5C\t\\\n", "\xB1=y;\x82\xA0=x;\x83\x5C=\\;"},
    {"no TAB, two TABs, an empty key", encoding::utf8, "あい\nあ\tい\tう\n\tい\n",
     "f:1: no TAB between the key and the replacement\nf:2: a second TAB at column 4\n"
     "f:3: an empty key\n"},
    {"invalid UTF-8, counted in characters", encoding::utf8,
     "あい\t\xE3\x81\n\xC0\xAF\tx\nあ\t\xED\xA0\x80\n",
     "f:1: invalid UTF-8 at column 4\nf:2: invalid UTF-8 at column 1\n"
     "f:3: invalid UTF-8 at column 3\n"},
    {"NUL and a CR that ends no line", encoding::utf8, "a\0b\tc\na\rb\tc\nx\ty\r"s,
     "f:1: NUL at column 2\nf:2: CR at column 2, not part of a line end\n"
     "f:3: CR at column 4, not part of a line end\n"},
    {"too long", encoding::utf8, std::string(256, 'a') + "\tx\nb\t" + std::string(256, 'b'),
     "f:1: a key of 256 bytes, more than 255\nf:2: a replacement of 256 bytes, more than 255\n"},
    {"the longest key and replacement", encoding::utf8,
     std::string(255, 'a') + "\t" + std::string(255, 'b') + "\n",
     std::string(255, 'a') + "=" + std::string(255, 'b') + ";"},
    {"the same key twice", encoding::utf8, "あ\tい\nう\tえ\nあ\tお\nあ\tか\n",
     "f:3: the same key as on line 1\nf:4: the same key as on line 1\n"},
    {"invalid Shift_JIS: 0x80, 0xA0, 0xFD, a lead byte before a bad byte or at the end",
     encoding::sjis, "\x80\tx\na\xA0\tx\n\xFD\tx\n\x82\x3F\tx\nx\t\x82",
     "f:1: invalid Shift_JIS at column 1\nf:2: invalid Shift_JIS at column 2\n"
     "f:3: invalid Shift_JIS at column 1\nf:4: invalid Shift_JIS at column 1\n"
     "f:5: invalid Shift_JIS at column 3\n"},
    {"a UTF-8 mark in a Shift_JIS vocabulary", encoding::sjis, "\xEF\xBB\xBF\x82\xA0\tx\n",
     "f:1: a UTF-8 byte order mark: the vocabulary must be in Shift_JIS\n"},
};

TEST(VocabularyFile, RulesAndErrors) {
  for (const file_case& c : file_cases) {
    loaded l;
    load(l, c.chars, {{"f", c.text}});
    // A case that fails to load unexpectedly shows its errors in the mismatch, not just an empty
    // table.
    EXPECT_EQ(l.errors.empty() ? rows(l.v) : l.errors, c.rows_or_errors) << c.what;
  }
}

TEST(VocabularyFile, AtMostTwentyErrors) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "bad\n";
  }
  loaded l;
  load(l, encoding::utf8, {{"f", text}});
  // load ends each error with one LF, so counting LFs counts errors. The check after it shows that
  // the first 20 of the 30 bad lines are the ones kept.
  EXPECT_EQ(std::count(l.errors.begin(), l.errors.end(), '\n'), 20);
  EXPECT_TRUE(l.errors.ends_with("f:20: no TAB between the key and the replacement\n"));
}

TEST(VocabularyFile, AMillionEntriesAtMost) {
  std::string text;
  // The bound is inclusive, so keys 0 to 1000000 make 1000001 distinct entries, one too many.
  for (int i = 0; i <= 1000000; ++i) {
    text += std::to_string(i) + "\t\n";
  }
  loaded l;
  load(l, encoding::utf8, {{"f", text}});
  EXPECT_EQ(l.errors, "f:1000001: more than 1000000 entries\n");
  // Only the last key has seven digits, so the cut falls at the start of its line and leaves keys
  // 0 to 999999, exactly a million.
  text.resize(text.rfind("1000000"));
  loaded fits;
  load(fits, encoding::utf8, {{"f", text}});
  EXPECT_EQ(fits.errors, "");
  EXPECT_EQ(fits.v.table.size(), 1000000u);
}

// The sources' entries together; over a base, a source's entry wins, and
// a key twice among the sources is an error naming both.
TEST(VocabularyFile, SourcesOverABase) {
  loaded l;
  load(l, encoding::utf8, {{"a", "コマンド\tコマンド\n"}, {"b", "です\tでがんす\n"}},
       builtin(encoding::utf8));
  EXPECT_EQ(l.errors, "");
  // Two source entries add only one row: コマンド is new, while です takes the place of the base's row.
  EXPECT_EQ(l.v.table.size(), builtin(encoding::utf8).size() + 1);
  const std::string line = "コマンドです";
  std::string out(l.v.growth * line.size(), '\0');
  out.resize(convert_line(l.v, line, out.data()));
  EXPECT_EQ(out, "コマンドでがんす");

  loaded twice;
  load(twice, encoding::utf8, {{"a.tsv", "x\ty\nです\tだ\n"}, {"b.tsv", "\n\nです\tだす\n"}},
       builtin(encoding::utf8));
  EXPECT_EQ(twice.errors, "b.tsv:3: the same key as a.tsv:2\n");
}

std::string by_trie(const runtime_vocabulary& v, std::string_view line) {
  std::string out(v.growth * line.size(), '\0');
  out.resize(convert_line(v, line, out.data()));
  return out;
}

// As a long line is converted: the settled front, then the rest.
std::string by_trie_in_two(const runtime_vocabulary& v, std::string_view line, std::size_t cut) {
  std::string out(v.growth * line.size(), '\0');
  // Fewer bytes than cut may be consumed, for instance when more input could change the match at
  // the end. The cut can also fall inside a character.
  const convert_progress front = convert_settled(v, line.substr(0, cut), out.data());
  EXPECT_LE(front.consumed, cut);
  // The second call starts at front.consumed, not at cut, so bytes left over by the first are
  // converted with what follows them. Its output goes right after the first's, and the total
  // length is the sum of both.
  out.resize(front.written +
             convert_line(v, line.substr(front.consumed), out.data() + front.written));
  return out;
}

std::string by_trie_lines(const runtime_vocabulary& v, std::string_view text, encoding program) {
  // Whole lines only, as the line loop hands them on; DOS text without CR.
  std::string lines;
  // Without an LF, rfind gives npos, and npos + 1 wraps to 0, so nothing is converted.
  for (const char c : text.substr(0, text.rfind('\n') + 1)) {
    if (program == encoding::utf8 || c != '\r') {
      lines += c;
    }
  }
  std::string out(2 * v.growth * lines.size(), '\0');
  out.resize(program == encoding::sjis ? convert_dos_lines(v, lines, out.data())
                                       : convert_unix_lines(v, lines, out.data()));
  return out;
}

TEST(RuntimeVocabulary, AgreesWithTheModelOnRandomVocabularies) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    // The fixed seed gives the same vocabularies and lines on every run, so a failure can be
    // repeated.
    random_vocabulary random(20261214, e);
    for (int round = 0; round < 300; ++round) {
      random.make(1 + random.below(30));
      const std::string file = random.file();
      loaded l;
      load(l, e, {{"random", file}});
      ASSERT_EQ(l.errors, "") << hex(file);
      // The model takes the entries directly while the trie gets them through the file's text, so
      // a loading mistake would show up as a difference too.
      const model::converter model = model::converter_of(e, random.entries());
      for (int i = 0; i < 100; ++i) {
        const std::string line = random.line(random.below(10));
        const std::string expected = model.convert(line);
        ASSERT_EQ(hex(by_trie(l.v, line)), hex(expected)) << hex(line) << "\n" << file;
        // The + 1 keeps the argument above zero for an empty line.
        const std::size_t cut = random.below(line.size() + 1);
        ASSERT_EQ(hex(by_trie_in_two(l.v, line, cut)), hex(expected)) << hex(line) << " at " << cut;
      }
      const std::string text = random.text(20);
      // The model gets the same whole lines with any CRs still in them; by_trie_lines drops those
      // itself for Shift_JIS.
      const std::string whole = text.substr(0, text.rfind('\n') + 1);
      ASSERT_EQ(hex(by_trie_lines(l.v, text, e)),
                hex(model::program_output(e, model, e == encoding::sjis ? whole : whole)))
          << hex(text);
    }
  }
}

// The built-in vocabulary as a file gives what the compiled-in one gives,
// by each kernel.
class BuiltInVocabulary : public each_kernel {};
NAMARI_ON_EACH_KERNEL(BuiltInVocabulary);

TEST_P(BuiltInVocabulary, ConvertsAsTheSameRowsReadFromAFile) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    std::string file;
    for (const vocabulary_entry& entry : builtin(e)) {
      file.append(entry.key).append("\t").append(entry.replacement).append("\n");
    }
    loaded l;
    // No base is passed, so every row in the table has come through the file's text.
    load(l, e, {{"built-in", file}});
    ASSERT_EQ(l.errors, "");
    const line_converter& compiled = converter(e);
    random_text text(5, e);
    for (int i = 0; i < 50000; ++i) {
      const std::string line = text.line(text.below(16));
      // The compiled converter has no growth member in use here, so its buffer is sized by the
      // constant, while by_trie uses the loaded vocabulary's own factor.
      std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
      out.resize(compiled.convert_line(line, out.data()));
      ASSERT_EQ(hex(by_trie(l.v, line)), hex(out)) << hex(line);
    }
  }
}

}  // namespace
}  // namespace namari
