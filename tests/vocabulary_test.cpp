// Vocabularies read at run time: the file's rules and errors, and the
// converter over any vocabulary against the plain model.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "libnamari/convert.h"
#include "libnamari/runtime_vocabulary.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/text_converter.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/hex.h"
#include "tests/kernels.h"
#include "tests/model.h"
#include "tests/random_text.h"
#include "tests/random_vocabulary.h"
#include "tests/runtime_converted.h"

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

// The first twenty errors by place, whichever way they are found: a line
// at a time, or the same key twice, which shows only once the keys are
// sorted.
TEST(VocabularyFile, AtMostTwentyErrors) {
  std::string bad_lines;
  for (int i = 0; i < 30; ++i) {
    bad_lines += "bad\n";
  }
  // 25 keys, then each again, both times in descending order: lines 26 to
  // 50 are duplicates, found in the keys' order.
  std::string keys;
  for (const char* replacement : {"x", "y"}) {
    for (int i = 24; i >= 0; --i) {
      keys.append("k").append(std::to_string(100 + i)).append("\t").append(replacement);
      keys += '\n';
    }
  }
  struct errors_case {
    const char* what;
    std::string text;
    const char* first;
    const char* last;
  };
  const errors_case cases[] = {
      {"bad lines", bad_lines, "f:1: no TAB", "f:20: no TAB"},
      {"keys twice", keys, "f:26: the same key as on line 1", "f:45: the same key as on line 20"},
      {"a key twice before bad lines", "a\tb\na\tc\n" + bad_lines, "f:2: the same key as on line 1",
       "f:21: no TAB"},
  };
  for (const errors_case& c : cases) {
    loaded l;
    load(l, encoding::utf8, {{"f", c.text}});
    EXPECT_EQ(std::count(l.errors.begin(), l.errors.end(), '\n'), 20) << c.what;
    const std::string last = l.errors.substr(l.errors.rfind("\nf:") + 1);
    EXPECT_TRUE(l.errors.starts_with(c.first) && last.starts_with(c.last)) << c.what << ":\n"
                                                                           << l.errors;
  }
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

// Random vocabularies, and texts of their keys cut and whole, converted by
// `c` for each as the model does: lines whole, in two and many at once.
template <class Make>
void agrees_with_the_model(encoding e, random_vocabulary& random, int rounds, Make converter_of) {
  for (int round = 0; round < rounds; ++round) {
    random.make(1 + random.below(30));
    const std::string file = random.file();
    loaded l;
    load(l, e, {{"random", file}});
    ASSERT_EQ(l.errors, "") << hex(file);
    const auto c = converter_of(l.v);
    const model::converter model = model::converter_of(e, random.entries());
    for (int i = 0; i < 100; ++i) {
      const std::string line = random.line(random.below(10));
      const std::string expected = model.convert(line);
      ASSERT_EQ(hex(by(c, line)), hex(expected)) << hex(line) << "\n" << file;
      const std::size_t cut = random.below(line.size() + 1);
      ASSERT_EQ(hex(in_two_by(c, line, cut)), hex(expected)) << hex(line) << " at " << cut;
      // The line's front as a line of its own, the rest of it still in
      // memory after it: no walk may read past the end it was given.
      const std::string_view front = std::string_view(line).substr(0, cut);
      ASSERT_EQ(hex(by(c, front)), hex(model.convert(front))) << hex(line) << " to " << cut;
    }
    const std::string text = random.text(20);
    const std::string whole = text.substr(0, text.rfind('\n') + 1);
    ASSERT_EQ(hex(lines_by(c, text, e)), hex(model::program_output(e, model, whole)))
        << hex(text) << "\n"
        << file;
  }
}

TEST(RuntimeVocabulary, AgreesWithTheModelOnRandomVocabularies) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    random_vocabulary random(20261214, e);
    agrees_with_the_model(e, random, 300, [](const runtime_vocabulary& v) { return trie_of{v}; });
  }
}

// The i-th of a run of kanji, in the encoding's order of codes.
std::string kanji(encoding e, std::size_t i) {
  if (e == encoding::sjis) {
    // Second bytes 40-7E and 80-FC: 188 to a first byte.
    const std::size_t t = i % 188;
    return {static_cast<char>(0x89 + i / 188), static_cast<char>(0x40 + t + (t >= 63 ? 1 : 0))};
  }
  const std::size_t c = 0x4E00 + i;
  return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// A node of many children: each found, and the codes between, before and
// after them not, however many there are around the searches' cut-offs.
TEST(RuntimeVocabulary, FindsEachOfANodesChildren) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    const std::string first = e == encoding::utf8 ? "あ" : "\x82\xA0";
    for (const std::size_t children : {1, 7, 8, 9, 16, 17, 63, 64, 65, 200, 1000}) {
      std::string file = first + "\tA\n";
      for (std::size_t j = 0; j < children; ++j) {
        file += first + kanji(e, 2 * j + 1) + "\t" + std::to_string(j) + "\n";
      }
      loaded l;
      load(l, e, {{"children", file}});
      ASSERT_EQ(l.errors, "");
      std::vector<vocabulary_entry> entries;
      for (std::size_t i = 0; i < l.v.table.size(); ++i) {
        entries.push_back({l.v.table.key(i), l.v.table.replacement(i)});
      }
      const model::converter model = model::converter_of(e, entries);
      std::string line;
      for (std::size_t i = 0; i <= 2 * children + 1; ++i) {
        line += first + kanji(e, i);
      }
      EXPECT_EQ(hex(by(trie_of{l.v}, line)), hex(model.convert(line)))
          << children << " children, " << (e == encoding::utf8 ? "UTF-8" : "Shift_JIS");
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
    load(l, e, {{"built-in", file}});
    ASSERT_EQ(l.errors, "");
    const line_converter& compiled = converter(e);
#ifdef NAMARI_RUNTIME_INDEX
    EXPECT_TRUE(l.v.index.made);
#endif
    const text_converter indexed(l.v);
    random_text text(5, e);
    for (int i = 0; i < 50000; ++i) {
      const std::string line = text.line(text.below(16));
      std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
      out.resize(compiled.convert_line(line, out.data()));
      ASSERT_EQ(hex(by(trie_of{l.v}, line)), hex(out)) << hex(line);
      ASSERT_EQ(hex(by(indexed, line)), hex(out)) << hex(line);
    }
  }
}

#ifdef NAMARI_RUNTIME_INDEX
// Vocabularies whose keys keep the rules of an index, converted by the
// kernel in use over it.
class IndexedVocabulary : public each_kernel {};
NAMARI_ON_EACH_KERNEL(IndexedVocabulary);

TEST_P(IndexedVocabulary, AgreesWithTheModelOnRandomVocabularies) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    random_vocabulary random(20270102, e, true);
    agrees_with_the_model(e, random, 150, [](const runtime_vocabulary& v) {
      EXPECT_TRUE(v.index.made);
      return text_converter(v);
    });
  }
}

// The i-th of a run of two-byte Shift_JIS or three-byte UTF-8 characters
// (kanji from 一 on in UTF-8).
std::string counted_character(encoding e, std::size_t i) {
  if (e == encoding::utf8) {
    const auto c = static_cast<unsigned>(0x4E00 + i);
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  }
  // Second bytes 0x40-0x7E and 0x80-0xFC: 188 to a lead byte, from 0x88 on.
  const std::size_t trail = 0x40 + i % 188;
  return {static_cast<char>(0x88 + i / 188), static_cast<char>(trail < 0x7F ? trail : trail + 1)};
}

// n keys: each a counted character, or with `longer` the same character
// (の) followed by one.
std::string counted_keys(encoding e, std::size_t n, bool longer) {
  std::string file;
  for (std::size_t i = 0; i < n; ++i) {
    file += longer ? (e == encoding::utf8 ? "の" : "\x82\xCC") : "";
    file += counted_character(e, i) + "\tx\n";
  }
  return file;
}

// The few characters of the cases below in Shift_JIS: ASCII, kana (from
// ぁ and ァ on, the latter with a gap at 0x7F), half-width katakana and 漢;
// iconv(3) is not on every platform the tests run on.
std::string sjis_of(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i++];
      continue;
    }
    const unsigned c = (b & 0x0F) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6 |
                       (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
    i += 3;
    if (c >= 0x3041 && c <= 0x3093) {
      out += {'\x82', static_cast<char>(0x9F + c - 0x3041)};
    } else if (c >= 0x30A1 && c <= 0x30F6) {
      const unsigned trail = 0x40 + c - 0x30A1;
      out += {'\x83', static_cast<char>(trail < 0x7F ? trail : trail + 1)};
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      out += static_cast<char>(0xA1 + c - 0xFF61);
    } else {
      EXPECT_EQ(c, 0x6F22u) << "a character sjis_of does not know";
      out += "\x8A\xBF";  // 漢
    }
  }
  return out;
}

struct index_case {
  const char* what;
  std::string file;  // in UTF-8; the Shift_JIS case is the same text in Shift_JIS
  bool made_utf8;
  bool made_sjis;
};

// Each rule at its limit and one past it: at the limit the index converts
// as the model does, past it there is none (the trie converts).
TEST_P(IndexedVocabulary, MadeWhereTheKeysKeepItsRules) {
  // 15 bytes after the first character in UTF-8, 10 in Shift_JIS.
  const std::string six = "あいうえおか";
  const std::string nine = six + "きくけ";
  const std::string b32(32, 'b');
  const index_case cases[] = {
      {"kana and kanji", "です\tだす\n漢\t\n", true, true},
      {"a key of six kana", six + "\tx\n", true, true},
      {"a key of seven kana", six + "き\tx\n", false, true},
      {"a key of nine kana", nine + "\tx\n", false, true},
      {"a key of ten kana", nine + "こ\tx\n", false, false},
      {"a replacement of 32 bytes", "あ\t" + b32 + "\n", true, true},
      {"a replacement of 33 bytes", "あ\t" + b32 + "b\n", false, false},
      {"an ASCII key", "a\tb\n", false, false},
      {"a key of a kana and a letter", "あa\tb\n", false, false},
      {"a key of one half-width katakana", "ｱ\tア\n", true, false},  // 3 bytes in UTF-8
  };
  struct counted {
    const char* what;
    std::size_t n;
    bool longer;
    bool made;
  };
  const counted counts[] = {
      {"255 longer keys of one first character", 255, true, true},
      {"256 longer keys of one first character", 256, true, false},
      {"512 first characters", 512, false, true},
      {"513 first characters", 513, false, false},
  };
  const auto check = [&](const char* what, encoding e, const std::string& file, bool made) {
    loaded l;
    load(l, e, {{"case", file}});
    ASSERT_EQ(l.errors, "") << what;
    const char* in = e == encoding::sjis ? " in Shift_JIS" : " in UTF-8";
    EXPECT_EQ(l.v.index.made, made) << what << in;
    // The keys one after another, then half of them again, cut; then each
    // after a space.
    std::string text;
    std::string spaced;
    std::vector<vocabulary_entry> entries;
    for (std::size_t i = 0; i < l.v.table.size(); ++i) {
      text.append(l.v.table.key(i));
      spaced.append(" ").append(l.v.table.key(i));
      entries.push_back({l.v.table.key(i), l.v.table.replacement(i)});
    }
    text += text.substr(0, text.size() / 2 + 1) + "\n" + spaced + "\n";
    const model::converter model = model::converter_of(e, entries);
    EXPECT_EQ(hex(lines_by(text_converter(l.v), text, e)),
              hex(model::program_output(e, model, text)))
        << what << in;
  };
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    for (const index_case& c : cases) {
      check(c.what, e, e == encoding::utf8 ? c.file : sjis_of(c.file),
            e == encoding::utf8 ? c.made_utf8 : c.made_sjis);
    }
    for (const counted& c : counts) {
      check(c.what, e, counted_keys(e, c.n, c.longer), c.made);
    }
  }
}
#endif

}  // namespace
}  // namespace namari
