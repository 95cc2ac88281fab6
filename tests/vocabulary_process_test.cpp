// The programs with vocabularies of their own: --vocabulary,
// --add-vocabulary and --print-vocabulary, run as a user would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/iconv_text.h"
#include "tests/model.h"
#include "tests/process.h"
#include "tests/random_text.h"
#include "tests/random_vocabulary.h"

namespace namari {
namespace {

// Shift_JIS text in the encoding of the program under test.
std::string text(std::string_view sjis) {
  return program().enc == encoding::utf8 ? sjis_to_utf8(sjis).value() : std::string(sjis);
}

std::string with_file(const char* name, std::string_view contents) {
  const std::string path = temp_path(name);
  write_file(path, contents);
  return path;
}

TEST(Process, PrintedVocabularyGivesTheSameBytes) {
  const outcome printed = run_on("", "", {"--print-vocabulary"});
  ASSERT_EQ(printed.status, 0);
  EXPECT_EQ(printed.err, "");
  EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 89);
  const std::string file = with_file("printed.tsv", printed.out);
  random_text random(3, program().enc);
  for (int i = 0; i < 4; ++i) {
    const std::string input = random.stream(2 + random.below(20), i == 0 ? 30000 : 300);
    const outcome builtin = run_on(input);
    const outcome loaded = run_on(input, "", {"--vocabulary", file});
    ASSERT_EQ(loaded.status, 0);
    ASSERT_TRUE(loaded.out == builtin.out) << "stream " << i;
  }
  const outcome again = run_on("", "", {"--vocabulary=" + file, "--print-vocabulary"});
  EXPECT_EQ(again.out, printed.out);
  unlink(file.c_str());
}

// A first key that begins with the bytes of a UTF-8 byte order mark (in
// UTF-8 a U+FEFF, in Shift_JIS a character and a half-width katakana) is
// printed so that it reads back as the same key.
TEST(Process, PrintedVocabularyKeepsAKeyLikeAByteOrderMark) {
  const std::string mine = with_file("mark.tsv", "# mine\n\xEF\xBB\xBFx\ty\n");
  const outcome printed = run_on("", "", {"--vocabulary", mine, "--print-vocabulary"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  const std::string file = with_file("printed.tsv", printed.out);
  const outcome loaded = run_on("\xEF\xBB\xBFx\n", "", {"--vocabulary", file});
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out, program().enc == encoding::utf8 ? "y\n" : "y\r\n");
  unlink(mine.c_str());
  unlink(file.c_str());
}

// Three random vocabularies, each on long lines and short, as the model
// converts them.
void agrees_on_random_vocabularies(random_vocabulary& random) {
  for (int i = 0; i < 3; ++i) {
    random.make(10 + random.below(20));
    const std::string file = with_file("random.tsv", random.file());
    std::string input;
    for (int j = 0; j < 3; ++j) {
      input += random.line(i == 0 ? 40000 : 50) + "\n";
    }
    input += random.text(50);
    const outcome r = run_on(input, "", {"--vocabulary", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const model::converter model = model::converter_of(program().enc, random.entries());
    ASSERT_TRUE(r.out == model::program_output(program().enc, model, input)) << "vocabulary " << i;
    unlink(file.c_str());
  }
}

// A vocabulary whose replacements grow far more than twice, on lines far
// longer than the line buffer, against the model; with keys of kana and
// kanji alone, converted through their index.
TEST(Process, AgreesWithTheModelOnRandomVocabularies) {
  for (const bool wide : {false, true}) {
    random_vocabulary random(8, program().enc, wide);
    agrees_on_random_vocabularies(random);
  }
}

TEST(Process, OwnWords) {
  // コマンドです, and the entries コマンド → コマンド, 学生 → がくせい.
  const std::string in = text("\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x82\xB7\n");
  const std::string keep = with_file(
      "keep.tsv", text("\x83\x52\x83\x7D\x83\x93\x83\x68\t\x83\x52\x83\x7D\x83\x93\x83\x68\n"));
  const std::string add =
      with_file("add.tsv", text("\x8A\x77\x90\xB6\t\x82\xAA\x82\xAD\x82\xB9\x82\xA2\n"));
  const std::string lf = program().enc == encoding::sjis ? "\r\n" : "\n";
  struct own_case {
    std::vector<std::string> args;
    std::string in;
    std::string out;
  };
  const own_case cases[] = {
      // コマンドだす: the loanword kept, the built-in words still there
      {{"--add-vocabulary", keep},
       in,
       text("\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xBE\x82\xB7") + lf},
      // コマンドです: the file alone is the vocabulary
      {{"--vocabulary", keep}, in, text("\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC5\x82\xB7") + lf},
      // 学生 → がくせい over both files
      {{"--vocabulary", keep, "--vocabulary", add},
       text("\x8A\x77\x90\xB6\x83\x52\n"),
       text("\x82\xAA\x82\xAD\x82\xB9\x82\xA2\x83\x52") + lf},
      // the added file's entry wins over the --vocabulary file's
      {{"--vocabulary", keep, "--add-vocabulary", add, "--add-vocabulary=" + keep},
       text("\x8A\x77\x90\xB6\n"),
       text("\x82\xAA\x82\xAD\x82\xB9\x82\xA2") + lf},
  };
  for (const own_case& c : cases) {
    const outcome r = run_on(c.in, "", c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
  }
  unlink(keep.c_str());
  unlink(add.c_str());
}

// A fault in a vocabulary stops the program before it reads or writes
// anything, with status 2 and each error at its line.
TEST(Process, VocabularyErrors) {
  const std::string bad = with_file("bad.tsv", "# mine\na\tb\nno tab\nc\td\te\na\tx\n");
  const std::string missing = temp_path("missing.tsv");
  const std::string input = with_file("input", "a\n");
  const std::string name = program().name;
  struct error_case {
    std::vector<std::string> args;
    std::string err;
  };
  const error_case cases[] = {
      {{"--vocabulary", bad, input},
       name + ": " + bad + ":3: no TAB between the key and the replacement\n" + name + ": " + bad +
           ":4: a second TAB at column 4\n" + name + ": " + bad +
           ":5: the same key as on line 2\n"},
      {{"--add-vocabulary", missing}, name + ": " + missing + ": No such file or directory\n"},
      {{"--vocabulary"},
       name + ": a FILE must follow '--vocabulary'\nTry '" + name + " --help'.\n"},
  };
  for (const error_case& c : cases) {
    const outcome r = run_on("a\n", "", c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    if (!program().windows) {
      EXPECT_EQ(r.err, c.err) << c.args[0];
    }
  }
  unlink(bad.c_str());
  unlink(input.c_str());
}

// A vocabulary file, or the output buffer of a vocabulary whose words
// grow much, that outgrows the memory the program may have is reported
// so, not left to end the program unexplained.
TEST(Process, VocabularyLargerThanMemory) {
  if (under_sanitizer || program().windows || program().emulated) {
    GTEST_SKIP() << "the sanitizers and emulators need address space of their own";
  }
  // A letter that becomes 255 bytes: the output buffer is 255 times the
  // line buffer, 32 MiB.
  const std::string growing = with_file("growing.tsv", "a\t" + std::string(255, 'b') + "\n");
  struct memory_case {
    std::vector<std::string> args;
    const char* kib;
    std::string err;
  };
  const std::string name = program().name;
  const memory_case cases[] = {
      {{"--vocabulary", "/dev/zero"}, "65536", name + ": /dev/zero: out of memory\n"},
      {{"--vocabulary", growing}, "24576", name + ": out of memory\n"},
  };
  for (const memory_case& c : cases) {
    const outcome r = run_paths("/dev/null", "", c.args, with_address_space(c.kib));
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
  unlink(growing.c_str());
}

}  // namespace
}  // namespace namari
