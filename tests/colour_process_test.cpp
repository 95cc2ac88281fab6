// --color: replaced words marked by escapes when asked, or by default on a
// terminal, and the bytes to a file or pipe left alone otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/iconv_text.h"
#include "tests/process.h"
#include "tests/terminal.h"

namespace namari {
namespace {

// Shift_JIS text in the encoding of the program under test.
std::string text(std::string_view sjis) {
  return program().enc == encoding::utf8 ? sjis_to_utf8(sjis).value() : std::string(sjis);
}

std::string lf_out() {
  return text_rules_of(program().enc).dos ? "\r\n" : "\n";
}

std::string marked(std::string_view word) {
  return "\x1b[32m" + std::string(word) + "\x1b[m";
}

std::string repeat(std::string_view unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += unit;
  }
  return s;
}

// The words of the tests: 私は → おいだば, です → だす, and 学生.
const std::string WATASHI_WA = text("\x8E\x84\x82\xCD");
const std::string OIDABA = text("\x82\xA8\x82\xA2\x82\xBE\x82\xCE");
const std::string DESU = text("\x82\xC5\x82\xB7");
const std::string DASU = text("\x82\xBE\x82\xB7");
const std::string GAKUSEI = text("\x8A\x77\x90\xB6");
const std::string MARU = text("\x81\x42");  // 。

// 私は学生です。, a line with no word to replace, and a line of です far
// longer than the line buffer, which passes in pieces.
const std::size_t LONG = 60000;
const std::string INPUT =
    WATASHI_WA + GAKUSEI + DESU + MARU + "\nabc\n" + repeat(DESU, LONG) + "\n";
const std::string PLAIN =
    OIDABA + GAKUSEI + DASU + MARU + lf_out() + "abc" + lf_out() + repeat(DASU, LONG) + lf_out();
const std::string COLOURED = marked(OIDABA) + GAKUSEI + marked(DASU) + MARU + lf_out() + "abc" +
                             lf_out() + repeat(marked(DASU), LONG) + lf_out();

// Sets NO_COLOR for the programs started while it lives, or unsets it for
// null, and puts it back after.
class no_color_as {
 public:
  explicit no_color_as(const char* value) {
    if (const char* was = std::getenv("NO_COLOR")) {
      was_ = was;
      had_ = true;
    }
    set(value);
  }
  ~no_color_as() { set(had_ ? was_.c_str() : nullptr); }
  no_color_as(const no_color_as&) = delete;
  no_color_as& operator=(const no_color_as&) = delete;

 private:
  static void set(const char* value) {
    if (value == nullptr) {
      unsetenv("NO_COLOR");
    } else {
      setenv("NO_COLOR", value, 1);
    }
  }
  std::string was_;
  bool had_ = false;
};

// The program's output with standard output a pipe.
outcome run_piped(const std::string& input, const std::vector<std::string>& args) {
  const std::string in_path = temp_path("stdin");
  const std::string err_path = temp_path("stderr");
  write_file(in_path, input);
  const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int out[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = spawn(in, out[1], err, args);
  close(in);
  close(out[1]);
  close(err);
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  return {wait_status(pid), got, read_file(err_path)};
}

void raw(termios& mode) {
  cfmakeraw(&mode);
}

// What the terminal shows of the program's output, the input a file
// operand; by default a terminal that passes bytes as they are.
std::string run_on_terminal(const std::string& input, std::vector<std::string> args,
                            void (*adjust)(termios&) = raw) {
  const std::string in_path = temp_path("typed");
  write_file(in_path, input);
  args.push_back(in_path);
  const auto [master, pid] = start_on_terminal(adjust, -1, args);
  if (master < 0) {
    return {};
  }
  const std::string shown = read_shown(master);
  EXPECT_EQ(wait_status(pid), 0);
  close(master);
  return shown;
}

enum class output { pipe, file, terminal };

TEST(Process, Colour) {
  struct colour_case {
    const char* what;
    std::vector<std::string> args;
    const char* no_color;  // null: unset
    output to;
    bool coloured;
  };
  const colour_case cases[] = {
      {"always to a pipe", {"--color=always"}, nullptr, output::pipe, true},
      {"always to a file", {"--color=always"}, nullptr, output::file, true},
      {"always whatever NO_COLOR says", {"--colour=always"}, "1", output::pipe, true},
      {"never", {"--color=never"}, nullptr, output::pipe, false},
      {"auto to a pipe", {"--color=auto"}, nullptr, output::pipe, false},
      {"--color alone is auto", {"--color"}, nullptr, output::file, false},
      {"the default to a pipe", {}, nullptr, output::pipe, false},
      {"the last one given counts",
       {"--color=always", "--color=never"},
       nullptr,
       output::pipe,
       false},
      {"the default on a terminal", {}, nullptr, output::terminal, true},
      {"auto on a terminal with NO_COLOR", {"--color=auto"}, "1", output::terminal, false},
      {"NO_COLOR empty counts as unset", {}, "", output::terminal, true},
      {"never on a terminal", {"--color=never"}, nullptr, output::terminal, false},
  };
  for (const colour_case& c : cases) {
    if (c.to == output::terminal && program().windows) {
      continue;  // a Windows console under Wine draws the text its own way
    }
    const no_color_as environment(c.no_color);
    std::string out;
    if (c.to == output::terminal) {
      out = run_on_terminal(INPUT, c.args);
    } else {
      const outcome r = c.to == output::pipe ? run_piped(INPUT, c.args) : run_on(INPUT, "", c.args);
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
      out = r.out;
    }
    EXPECT_TRUE(out == (c.coloured ? COLOURED : PLAIN)) << c.what << ": " << out.substr(0, 80);
  }
}

// A Windows console, as Wine gives it to a program in a pseudo-terminal,
// shows the colour; Wine draws the console's text with escapes of its own.
TEST(Process, ColourAtAConsoleUnderWine) {
  if (!program().windows) {
    GTEST_SKIP() << "for a Windows build";
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  const no_color_as environment(nullptr);
  const std::string shown =
      run_on_terminal(WATASHI_WA + GAKUSEI + DESU + MARU + "\n", {}, [](termios&) {});
  EXPECT_NE(shown.find("32m\u304A\u3044\u3060\u3070"), std::string::npos) << shown;  // おいだば
  EXPECT_NE(shown.find("32m\u3060\u3059"), std::string::npos) << shown;              // だす
}

// Words of one's own are coloured as they are replaced; a word that an entry
// keeps as it is has not changed and is not.
TEST(Process, ColourWithOwnWords) {
  // 学生 → がくせい, and コマンド kept.
  const std::string command = text("\x83\x52\x83\x7D\x83\x93\x83\x68");
  const std::string path = temp_path("own.tsv");
  write_file(path, GAKUSEI + "\t" + text("\x82\xAA\x82\xAD\x82\xB9\x82\xA2") + "\n" + command +
                       "\t" + command + "\n");
  const std::string in = command + GAKUSEI + DESU + "\n";
  const outcome alone = run_on(in, "", {"--color=always", "--vocabulary", path});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out,
            command + marked(text("\x82\xAA\x82\xAD\x82\xB9\x82\xA2")) + DESU + lf_out());
  const outcome added = run_on(in, "", {"--add-vocabulary", path, "--color=always"});
  EXPECT_EQ(added.out,
            command + marked(text("\x82\xAA\x82\xAD\x82\xB9\x82\xA2")) + marked(DASU) + lf_out());
  unlink(path.c_str());
}

TEST(Process, ColourWhenIsChecked) {
  const std::string name = program().name;
  for (const std::string arg : {"--color=purple", "--color=", "--colour=ALWAYS"}) {
    const outcome r = run_on(INPUT, "", {arg});
    EXPECT_EQ(r.status, 2) << arg;
    EXPECT_EQ(r.out, "") << arg;
    if (!program().windows) {
      EXPECT_EQ(r.err, name + ": " + arg + ": WHEN must be always, never or auto\nTry '" + name +
                           " --help'.\n");
    }
  }
}

}  // namespace
}  // namespace namari
