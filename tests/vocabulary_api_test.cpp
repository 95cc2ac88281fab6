// The C interface to vocabularies: the built-in ones as objects, ones made
// from files, errors, the output bound, the replacements reported,
// conversion with any vocabulary against the model, and a line converted a
// piece at a time.
#include <namari/namari.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/hex.h"
#include "tests/kernels.h"
#include "tests/model.h"
#include "tests/random_text.h"
#include "tests/random_vocabulary.h"

namespace namari {
namespace {

// Checks vocabulary objects by making them, converting text with them and comparing the bytes with
// a result reached another way: a literal, the built-in vocabulary, the model, or a run in one
// thread. Named texts go into made, which ends up with either a vocabulary or error lines, and its
// pointer goes to through, which asks for the output bound, allocates just that and runs
// namari_filter or namari_convert. Replacements come back through a callback whose context is a
// list local to the caller. Each random vocabulary is made before its file, entries or texts are
// taken, so that they describe the same rows.
int c_encoding(encoding e) {
  return e == encoding::sjis ? NAMARI_SJIS : NAMARI_UTF8;
}

// A vocabulary from one file, freed at the end of its scope; its errors as
// "NAME:LINE: reason" lines.
class made {
 public:
  // The sources only point into `files`, held by value so that names and texts stay put during the
  // call and while the error lines are built. They are gone once the constructor returns, so the
  // tests also rely on a vocabulary not needing its sources afterwards.
  made(encoding e, std::vector<std::pair<std::string, std::string>> files,
       const namari_vocabulary* base = nullptr) {
    std::vector<namari_source> sources;
    for (const auto& [name, text] : files) {
      sources.push_back({name.c_str(), text.data(), text.size()});
    }
    namari_vocabulary_error found[NAMARI_MAX_ERRORS];
    // A wrong count to begin with: a call that made a vocabulary but left n alone would fail the
    // check below, since success must write 0.
    std::size_t n = 99;
    v_ = namari_vocabulary_new(c_encoding(e), base, sources.data(), sources.size(), found, &n);
    for (std::size_t i = 0; i < n; ++i) {
      // `source` is an index into the sources, which stand in the order of `files`, so it finds
      // the name: a fault on the third line of the second file reads "bad.tsv:3: ...".
      errors_ += files[found[i].source].first + ":" + std::to_string(found[i].line) + ": " +
                 found[i].reason + "\n";
    }
    EXPECT_EQ(v_ == nullptr, n != 0);
  }
  // Also runs with a null pointer, after errors, which namari_vocabulary_free accepts.
  ~made() { namari_vocabulary_free(v_); }
  // A copy would hold the same pointer and free it a second time.
  made(const made&) = delete;
  made& operator=(const made&) = delete;

  const namari_vocabulary* get() const { return v_; }
  const std::string& errors() const { return errors_; }

 private:
  namari_vocabulary* v_ = nullptr;
  std::string errors_;
};

// The vocabulary's rows as a file.
std::string printed(const namari_vocabulary* v) {
  std::string file;
  // Rows come in index order, keys and replacements by their sizes rather than up to a NUL; row 33
  // of the UTF-8 vocabulary becomes です, TAB, だす, LF.
  for (std::size_t i = 0; i < namari_vocabulary_size(v); ++i) {
    const char* key;
    const char* replacement;
    std::size_t key_size;
    std::size_t replacement_size;
    EXPECT_EQ(namari_vocabulary_entry(v, i, &key, &key_size, &replacement, &replacement_size), 0);
    file.append(key, key_size).append("\t").append(replacement, replacement_size).append("\n");
  }
  return file;
}

// Into a buffer of exactly the bound, so that the sanitizers see a byte
// written past it.
std::string through(decltype(&namari_convert) f, const namari_vocabulary* v, std::string_view in,
                    namari_replaced_fn replaced = nullptr, void* context = nullptr) {
  // The bound depends on the vocabulary as well as the size, so it is asked of the one that
  // converts. namari_filter has the signature of namari_convert, which lets one helper run both.
  std::size_t bound = 0;
  EXPECT_EQ(namari_vocabulary_bound(v, in.size(), &bound), 0);
  std::vector<char> out(bound);
  const std::size_t n = f(v, in.data(), in.size(), out.data(), replaced, context);
  EXPECT_LE(n, bound);
  return {out.data(), n};
}

// The built-in vocabularies convert by the kernel in use.
class BuiltInVocabularies : public each_kernel {};
NAMARI_ON_EACH_KERNEL(BuiltInVocabularies);

TEST_P(BuiltInVocabularies, AsObjects) {
  EXPECT_EQ(namari_vocabulary_builtin(2), nullptr);
  EXPECT_EQ(namari_vocabulary_builtin(-1), nullptr);
  const namari_vocabulary* sjis = namari_vocabulary_builtin(NAMARI_SJIS);
  const namari_vocabulary* utf8 = namari_vocabulary_builtin(NAMARI_UTF8);
  EXPECT_EQ(namari_vocabulary_encoding(sjis), NAMARI_SJIS);
  EXPECT_EQ(namari_vocabulary_encoding(utf8), NAMARI_UTF8);
  // The table has one element more than the object has rows. The rows are 0 to 88, so 89 below is
  // the first index refused.
  ASSERT_EQ(namari_vocabulary_size(utf8), std::size(utf8_vocabulary) - 1);
  const char* key;
  const char* replacement;
  std::size_t key_size;
  std::size_t replacement_size;
  ASSERT_EQ(namari_vocabulary_entry(utf8, 33, &key, &key_size, &replacement, &replacement_size), 0);
  EXPECT_EQ(std::string_view(key, key_size), "です");
  EXPECT_EQ(std::string_view(replacement, replacement_size), "だす");
  EXPECT_EQ(namari_vocabulary_entry(utf8, 89, &key, &key_size, &replacement, &replacement_size),
            -1);
  namari_vocabulary_free(nullptr);
  // The conversion after this is the proof: it would fail or read freed memory if a built-in
  // vocabulary could be freed.
  namari_vocabulary_free(const_cast<namari_vocabulary*>(utf8));  // does nothing
  EXPECT_EQ(namari::convert(utf8, "私は学生です。"), "おいだば学生だす。");
}

TEST(VocabularyApi, ErrorsAndNoVocabulary) {
  const made bad(encoding::utf8, {{"good.tsv", "あ\tい\n"},
                                  {"bad.tsv", "# mine\nx\ty\nxy\n\xE3\x81\tz\nあ\tう\n"}});
  EXPECT_EQ(bad.get(), nullptr);
  EXPECT_EQ(bad.errors(),
            "bad.tsv:3: no TAB between the key and the replacement\n"
            "bad.tsv:4: invalid UTF-8 at column 1\n"
            "bad.tsv:5: the same key as good.tsv:1\n");
  // One line with neither TAB nor LF, hence exactly one error. The count is given even when there
  // is no array for the errors, and both may be null.
  namari_source source{"f", "x", 1};
  std::size_t n = 0;
  EXPECT_EQ(namari_vocabulary_new(NAMARI_UTF8, nullptr, &source, 1, nullptr, &n), nullptr);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(namari_vocabulary_new(NAMARI_UTF8, nullptr, &source, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(namari_vocabulary_new(7, nullptr, nullptr, 0, nullptr, &n), nullptr);
  EXPECT_EQ(n, 1u);
  // A base must have the encoding of the vocabulary made over it.
  EXPECT_EQ(namari_vocabulary_new(NAMARI_SJIS, namari_vocabulary_builtin(NAMARI_UTF8), nullptr, 0,
                                  nullptr, &n),
            nullptr);
  // No sources at all is not an error: the result is an empty vocabulary, which leaves text as it
  // is.
  const made none(encoding::utf8, {});
  ASSERT_NE(none.get(), nullptr);
  EXPECT_EQ(namari_vocabulary_size(none.get()), 0u);
  EXPECT_EQ(namari::filter(none.get(), "私は\n"), "私は\n");
}

// The README's examples: a loanword kept, a word added over the built-in.
TEST(VocabularyApi, OwnWordsOverTheBuiltInOnes) {
  const namari_vocabulary* builtin = namari_vocabulary_builtin(NAMARI_UTF8);
  // The new row is put after the built-in ones in the same file, with no base. A key that is its
  // own replacement carries the whole word over unchanged, while です after it still becomes だす.
  const made kept(encoding::utf8, {{"mine.tsv", printed(builtin) + "コマンド\tコマンド\n"}});
  EXPECT_EQ(namari::filter(kept.get(), "コマンドです\n"), "コマンドだす\n");
  // A key of the base may be given again and then wins, though the same key in two files is an
  // error. です replaces the built-in row and 学生 is new, so two rows make the size grow by one. 私は
  // still becomes おいだば by the base.
  const made added(encoding::utf8, {{"mine.tsv", "です\tでがんす\n学生\tがくせい\n"}}, builtin);
  EXPECT_EQ(namari::filter(added.get(), "私は学生です。"), "おいだばがくせいでがんす。");
  EXPECT_EQ(namari_vocabulary_size(added.get()), namari_vocabulary_size(builtin) + 1);
}

TEST_P(BuiltInVocabularies, PrintedGiveTheSameBytes) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    const namari_vocabulary* builtin = namari_vocabulary_builtin(c_encoding(e));
    const made loaded(e, {{"printed", printed(builtin)}});
    ASSERT_EQ(loaded.errors(), "");
    // Equal text here means that loading kept the order of the rows too, not only their contents.
    EXPECT_EQ(printed(loaded.get()), printed(builtin));
    random_text text(31, e);
    for (int i = 0; i < 300; ++i) {
      const std::string input = text.stream(1 + text.below(8), i % 50 == 0 ? 20000 : 30);
      ASSERT_EQ(hex(through(namari_filter, loaded.get(), input)),
                hex(through(namari_filter, builtin, input)))
          << hex(input);
      const std::string line = text.line(text.below(20));
      ASSERT_EQ(hex(through(namari_convert, loaded.get(), line)),
                hex(through(namari_convert, builtin, line)));
    }
  }
}

TEST(VocabularyApi, AgreesWithTheModelOnRandomVocabularies) {
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    random_vocabulary random(77, e);
    for (int round = 0; round < 100; ++round) {
      random.make(1 + random.below(20));
      const made v(e, {{"random", random.file()}});
      ASSERT_EQ(v.errors(), "");
      // The library reads the rows from file text and the model takes them as entries, so a fault
      // in parsing shows up as well as one in converting.
      const model::converter model = model::converter_of(e, random.entries());
      for (int i = 0; i < 20; ++i) {
        std::string text = random.text(random.below(6));
        // Three of the 20 texts (i of 0, 7 and 14) get a 0x1A byte with more text behind it, so
        // that filter and model must also agree on what becomes of the rest.
        if (i % 7 == 0) {
          text += '\x1a' + random.line(3);
        }
        ASSERT_EQ(hex(through(namari_filter, v.get(), text)),
                  hex(model::program_output(e, model, text)))
            << hex(text);
        const std::string line = random.line(random.below(10));
        ASSERT_EQ(hex(through(namari_convert, v.get(), line)), hex(model.convert(line)));
      }
    }
  }
}

TEST(VocabularyApi, TheBoundReportsOverflow) {
  const made wide(encoding::utf8, {{"f", "a\t" + std::string(255, 'b') + "\n"}});
  std::size_t bound = 0;
  ASSERT_EQ(namari_vocabulary_bound(wide.get(), 10, &bound), 0);
  // One byte can become 255, and 2 more are allowed for the whole: 2552 for 10 bytes.
  EXPECT_EQ(bound, 255u * 10 + 2);
  EXPECT_EQ(through(namari_filter, wide.get(), "aa"), std::string(510, 'b'));
  bound = 7;
  // SIZE_MAX is a multiple of 255, so the product is exactly SIZE_MAX and still fits; it is the 2
  // added to it that overflows. A refused call leaves the bound as it was, here 7.
  EXPECT_EQ(namari_vocabulary_bound(wide.get(), SIZE_MAX / 255, &bound), -1);
  EXPECT_EQ(bound, 7u);
  const namari_vocabulary* builtin = namari_vocabulary_builtin(NAMARI_SJIS);
  ASSERT_EQ(namari_vocabulary_bound(builtin, 10, &bound), 0);
  EXPECT_EQ(bound, NAMARI_FILTER_BOUND(10u));
  EXPECT_EQ(namari_vocabulary_bound(builtin, SIZE_MAX / 2, &bound), -1);
}

struct replacements {
  std::vector<namari_replacement> list;
  static void add(void* context, const namari_replacement* r) {
    // The record is copied, so the list does not depend on it after the callback returns.
    static_cast<replacements*>(context)->list.push_back(*r);
  }
};

// Applied to the input, the replacements give the output; each is its
// entry's key and replacement, in order, none overlapping.
void check_replacements(const namari_vocabulary* v, std::string_view in, std::string_view out,
                        const std::vector<namari_replacement>& list) {
  std::string rebuilt;
  std::size_t at = 0;
  for (const namari_replacement& r : list) {
    // `at` is the end of the previous replacement in the input, so this fails both for one out of
    // order and for one that overlaps.
    ASSERT_GE(r.input, at);
    const char* key;
    const char* replacement;
    std::size_t key_size;
    std::size_t replacement_size;
    ASSERT_EQ(namari_vocabulary_entry(v, r.entry, &key, &key_size, &replacement, &replacement_size),
              0);
    EXPECT_EQ(in.substr(r.input, r.input_size), std::string_view(key, key_size));
    EXPECT_EQ(out.substr(r.output, r.output_size), std::string_view(replacement, replacement_size));
    rebuilt.append(in.substr(at, r.input - at));
    // `rebuilt` holds all output up to this point, so its size is where the replacement must
    // start.
    EXPECT_EQ(rebuilt.size(), r.output) << "the text before it is copied as it stands";
    rebuilt.append(replacement, replacement_size);
    at = r.input + r.input_size;
  }
}

TEST(VocabularyApi, ReplacementsReported) {
  const namari_vocabulary* builtin = namari_vocabulary_builtin(NAMARI_UTF8);
  replacements found;
  const std::string in = "私は学生です。";
  EXPECT_EQ(through(namari_convert, builtin, in, replacements::add, &found), "おいだば学生だす。");
  ASSERT_EQ(found.list.size(), 2u);
  EXPECT_EQ(found.list[0].input, 0u);
  EXPECT_EQ(found.list[0].input_size, 6u);
  // 私は (6 bytes) becomes おいだば (12), then 学生 (6) is copied. です therefore starts at 12 in the input
  // and at 18 in the output.
  EXPECT_EQ(found.list[1].input, 12u);
  EXPECT_EQ(found.list[1].output, 18u);
  EXPECT_EQ(found.list[1].entry, 33u);
  random_vocabulary random(5, encoding::utf8);
  for (int round = 0; round < 50; ++round) {
    random.make(1 + random.below(20));
    const made v(encoding::utf8, {{"random", random.file()}});
    const std::string text = random.text(random.below(6));
    replacements whole;
    const std::string out = through(namari_filter, v.get(), text, replacements::add, &whole);
    check_replacements(v.get(), text, out, whole.list);
    const std::string line = random.line(10);
    replacements one;
    // The list is passed by reference and read only inside the function, after the conversion has
    // filled it, whichever argument is evaluated first. The converted string lives until the call
    // ends, so the view of it holds.
    check_replacements(v.get(), line,
                       through(namari_convert, v.get(), line, replacements::add, &one), one.list);
  }
}

// A line given a piece at a time, the bytes each call leaves given again
// with the next piece and the last ones to namari_convert, gives what the
// whole line gives, by the built-in vocabularies and one of 255-byte keys;
// no call leaves more than the longest key and a character.
TEST_P(BuiltInVocabularies, ALineConvertedFrontByFront) {
  // Not 0, so that the call is seen to set it even for an empty piece with null pointers.
  std::size_t consumed = 7;
  EXPECT_EQ(
      namari_convert_front(namari_vocabulary_builtin(NAMARI_UTF8), nullptr, 0, nullptr, &consumed),
      0u);
  EXPECT_EQ(consumed, 0u);
  for (const encoding e : {encoding::sjis, encoding::utf8}) {
    random_vocabulary random(13, e);
    random.make(20);
    std::string longest;
    // Grows by whole characters while they fit in 255 bytes: 85 of three bytes make 255 in UTF-8,
    // 127 of two make 254 in Shift_JIS.
    while (longest.size() + (e == encoding::utf8 ? 3 : 2) <= 255) {
      longest += e == encoding::utf8 ? "あ" : "\x82\xA0";
    }
    const made own(e, {{"random", random.file()}, {"long", longest + "\tx\n"}});
    ASSERT_EQ(own.errors(), "");
    random_text text(17, e);
    for (const namari_vocabulary* v : {namari_vocabulary_builtin(c_encoding(e)), own.get()}) {
      for (int i = 0; i < 200; ++i) {
        // Puts the beginning of the longest key, cut at any length from nothing to all of it,
        // between other text. A long beginning that then fails to match is the hard case, as the
        // converter must hold back many bytes and later convert them by shorter keys.
        const std::string line = v == own.get()
                                     ? random.line(random.below(40)) +
                                           longest.substr(0, random.below(longest.size() + 1)) +
                                           random.line(random.below(40))
                                     : text.line(random.below(300));
        std::string pending;
        std::string out;
        for (std::size_t at = 0; at < line.size();) {
          const std::size_t n = std::min(line.size() - at, 1 + random.below(300));
          pending.append(line, at, n);
          at += n;
          std::size_t bound = 0;
          // Asked anew for each call, as `pending` is what was left over plus the new piece.
          ASSERT_EQ(namari_vocabulary_bound(v, pending.size(), &bound), 0);
          std::vector<char> buffer(bound);
          const std::size_t written =
              namari_convert_front(v, pending.data(), pending.size(), buffer.data(), &consumed);
          ASSERT_LE(consumed, pending.size());
          // At most 257 bytes may stay behind, however long the line: of 500 pending bytes at
          // least 243 must be consumed.
          ASSERT_GE(consumed + 257, pending.size());
          out.append(buffer.data(), written);
          // Only the consumed bytes go. The rest must stay in front of the next piece, since a key
          // may begin in them and end there.
          pending.erase(0, consumed);
        }
        // The last bytes need the call that takes its input's end for the line's end. With the
        // built-in words でしょ stays as it is at the end of a line but becomes ですょ before other
        // text, which the front call cannot settle.
        out += through(namari_convert, v, pending);
        ASSERT_EQ(hex(out), hex(through(namari_convert, v, line)))
            << (v == own.get() ? "own" : "built-in") << " vocabulary, line " << hex(line);
      }
    }
  }
}

TEST(VocabularyApi, SharedByThreads) {
  random_vocabulary random(9, encoding::utf8);
  random.make(30);
  const made v(encoding::utf8, {{"random", random.file()}});
  std::vector<std::string> texts;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    texts.push_back(random.text(5));
    // Worked out before any thread starts, so the threads only read the texts and the expected
    // results.
    expected.push_back(through(namari_filter, v.get(), texts.back()));
  }
  // One count for each thread, so that no two threads write to the same element.
  std::vector<int> mismatches(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        replacements found;  // the built-in one indexed by whichever thread comes first
        mismatches[t] += through(namari_filter, v.get(), texts[i]) != expected[i];
        // The output is not compared; the call is there to have all four threads use the built-in
        // vocabulary and its reporting of replacements at once.
        through(namari_convert, namari_vocabulary_builtin(NAMARI_UTF8), texts[i], replacements::add,
                &found);
      }
    });
  }
  // The counts may be read only after every thread has ended.
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, std::vector<int>(4));
}

}  // namespace
}  // namespace namari
