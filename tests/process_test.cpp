// Runs the built program as a user would: real files, pipes, devices and a
// terminal on its standard input and output.  The program is named by
// NAMARI_PROGRAM (tests/process.h); texts are written here in Shift_JIS and
// given to a UTF-8 program in UTF-8.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/process.h"

#include <namari/version.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/iconv_text.h"
#include "tests/model.h"
#include "tests/random_text.h"
#include "tests/terminal.h"

namespace namari {
namespace {

using namespace std::string_view_literals;

// Shift_JIS text in the encoding of the program under test.
std::string text(std::string_view sjis) {
  return program().enc == encoding::utf8 ? sjis_to_utf8(sjis).value() : std::string(sjis);
}

bool dos() {
  return text_rules_of(program().enc).dos;
}

// The line end the program writes for an LF.
std::string lf_out() {
  return dos() ? "\r\n" : "\n";
}

struct io_case {
  const char* what;
  std::string in;
  std::string dos_out;   // namari-sjis's
  std::string unix_out;  // namari's
};

TEST(Process, TextRules) {
  const io_case cases[] = {
      {"empty input", "", "", ""},
      {"a lone LF", "\n", "\r\n", "\n"},
      {"CR LF", "\r\n", "\r\n", "\r\n"},
      {"CR CR LF", "ab\r\r\n", "ab\r\n", "ab\r\r\n"},
      {"a CR inside a line", "a\rb\n", "ab\r\n", "a\rb\n"},
      {"nothing but CRs", "\r\r\r", "", "\r\r\r"},
      {"the last line has no LF", "ab\ncd", "ab\r\ncd\r\n", "ab\ncd"},
      {"SUB",
       "ab\ncd\x1a"
       "ef\n\x1a",
       "ab\r\ncd\r\n",
       "ab\ncd\x1a"
       "ef\n\x1a"},
      {"SUB first",
       "\x1a"
       "ab\n",
       "",
       "\x1a"
       "ab\n"},
      {"NUL is kept, with what follows", std::string("a\0b\n\0\n"sv),
       std::string("a\0b\r\n\0\r\n"sv), std::string("a\0b\n\0\n"sv)},
      // A lone lead byte in Shift_JIS, an invalid byte in UTF-8: copied either way.
      {"a byte that is no character", "\x82\r\n\x82", "\x82\r\n\x82\r\n", "\x82\r\n\x82"},
  };
  for (const io_case& c : cases) {
    const outcome r = run_on(c.in);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, dos() ? c.dos_out : c.unix_out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST(Process, ConvertedLines) {
  const std::string in = text(
      "\x8E\x84\x82\xCD\x8Aw\x90\xB6\x82\xC5\x82\xB7\x81\x42\r\n"  // 私は学生です。
      "\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81\x42\n"                 // でしょう。
      "\x82\xC5\x82\xB5\x82\xE5\r\n");                             // でしょ
  const std::string out = text(
                              "\x82\xA8\x82\xA2\x82\xBE\x82\xCE\x8Aw\x90\xB6\x82\xBE\x82\xB7\x81"
                              "\x42\r\n"                             // おいだば学生だす。
                              "\x82\xBE\x82\xB7\x82\xD7\x81\x42") +  // だすべ。
                          lf_out() +
                          text("\x82\xC5\x82\xB5\x82\xE5\r\n");  // でしょ, cut off by the line end
  const outcome r = run_on(in);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, out);
}

// A message as the program prints it: on Windows its lines end in CR LF,
// as text written through the C runtime does.
std::string message(std::string text) {
  if (program().windows) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
      text.insert(at, 1, '\r');
    }
  }
  return text;
}

// The command line of a Unix filter: FILE operands converted in turn, each
// as if it alone were standard input; -, --, -h, --help, -V, --version.
TEST(Process, CommandLine) {
  const std::string a = temp_path("a");
  const std::string b = temp_path("b");
  // In the current folder, where `--` must name it; of this process alone,
  // as both programs' tests may run at once.
  const std::string dash_x = "-x-" + std::to_string(getpid());
  const std::string missing = temp_path("missing");
  write_file(
      a, text("\x82\xC5\x82\xB7\n\x82\xC5\x82\xB7\x1a\x82\xC5\x82\xB7"));  // です LF です SUB です
  write_file(b, "b");
  write_file(dash_x, "x\n");
  const std::string a_out = dos() ? text("\x82\xBE\x82\xB7\r\n\x82\xBE\x82\xB7\r\n")
                                  : text("\x82\xBE\x82\xB7\n\x82\xBE\x82\xB7\x1a\x82\xBE\x82\xB7");
  const std::string b_out = dos() ? "b\r\n" : "b";
  const std::string name = program().name;
  const std::string usage = message("Usage: " + name + " [OPTION]... [FILE]...\n");
  const std::string version =
      message(name + " " + NAMARI_VERSION + "\nCopyright (C) 2026 the namari developers\n" +
              "License MIT: the MIT License <https://opensource.org/license/mit>.\n");
  struct command_case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output for help and version
    std::string err;  // the start of standard error
  };
  const command_case cases[] = {
      {{a, b}, 0, a_out + b_out, ""},
      {{b, "-", b}, 0, b_out + "in" + lf_out() + b_out, ""},
      {{a, missing, b}, 1, a_out + b_out, name + ": " + missing + ": "},
      {{"--", dash_x}, 0, "x" + lf_out(), ""},
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{a, "-V"}, 0, version, ""},
      {{a, "-x", b}, 2, "", message(name + ": unknown option '-x'\nTry '" + name + " --help'.\n")},
      {{"--frobnicate"}, 2, "", message(name + ": unknown option '--frobnicate'\n")},
      {{"-hV"}, 2, "", message(name + ": unknown option '-hV'\n")},
  };
  for (const command_case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) {
      line += arg + " ";
    }
    const outcome r = run_on("in\n", "", c.args);
    EXPECT_EQ(r.status, c.status) << line;
    if (c.out == usage || c.out == version) {
      EXPECT_TRUE(r.out.starts_with(c.out)) << line << ": " << r.out;
    } else {
      EXPECT_EQ(r.out, c.out) << line;
    }
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << line;
    } else {
      EXPECT_TRUE(r.err.starts_with(c.err)) << line << ": " << r.err;
    }
  }
  unlink(dash_x.c_str());
  // Windows has no manual pages: its help names the README.
  const std::string help = run_on("", "", {"--help"}).out;
  EXPECT_NE(help.find(program().windows ? "README" : "namari(1)"), std::string::npos) << help;
}

// File operands of any script: Japanese, and characters that no ANSI code
// page of Windows holds together with it (Hangul, an emoji).  A message
// names the file as it was given.
TEST(Process, FileNamesOfAnyScript) {
  if (program().windows && std::getenv("LC_ALL") == nullptr) {
    setenv("LC_ALL", "C.UTF-8", 1);  // Wine reads the command line as UTF-8
  }
  const std::string japanese = temp_path("\u65E5\u672C\u8A9E.txt");        // 日本語.txt
  const std::string beyond = temp_path("\uD55C\uAE00-\U0001F600.txt");     // 한글-😀.txt
  const std::string missing = temp_path("\u7121\u3044-\uD55C\uAE00.txt");  // 無い-한글.txt
  write_file(japanese, text("\x82\xC5\x82\xB7\n"));                        // です
  write_file(beyond, text("\x8E\x84\n"));                                  // 私
  const outcome r = run_paths("/dev/null", "", {japanese, beyond, missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, text("\x82\xBE\x82\xB7") + lf_out() + text("\x82\xA8\x82\xA2") + lf_out());
  EXPECT_TRUE(r.err.starts_with(program().name + ": " + missing + ": ")) << r.err;
  unlink(japanese.c_str());
  unlink(beyond.c_str());
}

std::string repeat(std::string_view unit, std::size_t n) {
  std::string s;
  s.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) {
    s += unit;
  }
  return s;
}

// Lines far longer than the line buffer come out as if read whole.  The
// units convert the same wherever they stand; their odd lengths put the
// buffer's edge at every offset within them.
TEST(Process, LongLines) {
  const std::string unit =
      text("A\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42");  // Aありません。
  const std::string unit_out = text("A\x82\xCB\x82\xA6\x82\xC1\x82\xB7\x81\x42");  // Aねえっす。
  // About one line buffer, and 1 MB.
  const std::size_t fill = text_rules_of(program().enc).line_size / unit.size();
  for (const std::size_t n : {fill, fill - 5, std::size_t{80000}}) {
    const outcome r = run_on(repeat(unit, n) + "\nA\r\n" + repeat(unit, n));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == repeat(unit_out, n) + lf_out() + "A\r\n" + repeat(unit_out, n) +
                             (dos() ? "\r\n" : ""))
        << n << " units";
  }
  // でしょ: each one but the last fails at the next で and becomes ですょ;
  // the last is cut off by the end of the line and stays as it is.
  const std::string desho = text("\x82\xC5\x82\xB5\x82\xE5");
  const std::string desuyo = text("\x82\xC5\x82\xB7\x82\xE5");
  const outcome r = run_on(repeat(desho, 50001) + "\r\n");
  EXPECT_TRUE(r.out == repeat(desuyo, 50000) + desho + "\r\n");
}

// Writes `block` `times` times and then `last` into fd, pausing `pause_us`
// after each block, on a thread of its own; closes fd at the end or when a
// write fails.
std::thread write_blocks(int fd, std::string block, std::size_t times, std::string last = "",
                         useconds_t pause_us = 0) {
  return std::thread([=] {
    const auto put_all = [fd](std::string_view data) {
      while (!data.empty()) {
        const ssize_t put = write(fd, data.data(), data.size());
        if (put <= 0) {
          return false;
        }
        data.remove_prefix(static_cast<std::size_t>(put));
      }
      return true;
    };
    bool ok = true;
    for (std::size_t i = 0; i < times && ok; ++i) {
      ok = put_all(block);
      if (pause_us > 0) {
        usleep(pause_us);
      }
    }
    if (ok) {
      put_all(last);
    }
    close(fd);
  });
}

// What a run of the program on one line of `size` bytes without an LF,
// made on the fly and written through a pipe, gave: whether the output was
// right, and the program's peak resident size in KiB.
struct long_line_run {
  bool right;
  long peak_kib;
};

long_line_run convert_long_line(std::size_t size) {
  const std::string unit =
      text("A\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42");  // Aありません。
  const std::string unit_out = text("A\x82\xCB\x82\xA6\x82\xC1\x82\xB7\x81\x42");  // Aねえっす。
  const std::size_t units = (size + unit.size() - 1) / unit.size();
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {  // the program must not hold
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);           // the write end itself
    return {false, 0};
  }
  const pid_t pid = spawn(in[0], out[1], STDERR_FILENO);
  close(in[0]);
  close(out[1]);

  // The units in blocks of 5000, the last block short.
  const std::size_t per_block = 5000;
  std::thread writer = write_blocks(in[1], repeat(unit, per_block), units / per_block,
                                    repeat(unit, units % per_block));

  // The output is unit_out over and over, then CR LF: each chunk is
  // compared with the pattern at its offset.
  const std::string pattern = repeat(unit_out, 65536 / unit_out.size() + 2);
  const std::size_t body = units * unit_out.size();
  std::size_t at = 0;
  bool same = true;
  std::string tail;
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    const auto got = static_cast<std::size_t>(n);
    const std::size_t in_body = at < body ? std::min(got, body - at) : 0;
    same = same && std::memcmp(buf, pattern.data() + at % unit_out.size(), in_body) == 0;
    tail.append(buf + in_body, got - in_body);
    at += got;
  }
  close(out[0]);
  writer.join();
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    ADD_FAILURE() << "wait4: " << std::strerror(errno);
    return {false, 0};
  }
  const std::string end = dos() ? "\r\n" : "";
  const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(exited);
  EXPECT_EQ(at, body + end.size());
  EXPECT_TRUE(same);
  EXPECT_EQ(tail, end);
  return {exited && same && at == body + end.size() && tail == end, usage.ru_maxrss};
}

// A line of over 1 GiB without an LF comes out whole and right in no more
// memory than a line of 1 MiB takes: the two peaks are compared, so that
// what the program holds whatever its input (and, under an emulator, the
// emulator's own memory, which grows with the code it has translated)
// counts in both.  Under an emulator, which runs the program some twenty
// times slower, the line is 64 MiB: still far more than the program may
// hold.
TEST(Process, GigabyteLineThroughAPipe) {
  if (under_sanitizer) {
    GTEST_SKIP() << "resident size is not the program's own under a sanitizer";
  }
  if (program().windows) {
    GTEST_SKIP() << "resident size is Wine's";
  }
  const long_line_run small = convert_long_line(std::size_t{1} << 20);
  const long_line_run large =
      convert_long_line(program().emulated ? std::size_t{64} << 20 : std::size_t{1} << 30);
  EXPECT_TRUE(small.right && large.right);
  EXPECT_LT(large.peak_kib, small.peak_kib + 8 * 1024)
      << "peak resident sizes in KiB: " << small.peak_kib << " for 1 MiB";
}

// The message a failure gives: the program's name, what failed and the
// system's reason, on one line.  On POSIX the reason is strerror's.
void expect_error_message(const std::string& err, std::string_view what, int posix_error) {
  const std::string start = program().name + ": " + std::string(what) + ": ";
  if (program().windows) {
    EXPECT_TRUE(err.starts_with(start) && err.ends_with("\r\n") && err.size() > start.size() + 2 &&
                err.find('\n') == err.size() - 1)
        << err;
  } else {
    EXPECT_EQ(err, start + std::strerror(posix_error) + "\n");
  }
}

TEST(Process, WriteErrors) {
  for (const std::size_t lines : {1u, 100000u}) {  // the one write at exit, or the first of many
    const outcome r = run_on(repeat("y\n", lines), "/dev/full");
    EXPECT_EQ(r.status, 1) << lines << " lines";
    expect_error_message(r.err, "write error", ENOSPC);
  }
  for (const char* option : {"--help", "--version"}) {
    const outcome r = run_on("", "/dev/full", {option});
    EXPECT_EQ(r.status, 1) << option;
    expect_error_message(r.err, "write error", ENOSPC);
  }
  if (!program().windows) {
    // Standard output closed: the FILE opened in its place is not taken
    // for the output.
    const std::string file = temp_path("file");
    write_file(file, "y\n");
    const outcome r = run_paths("/dev/null", "", {file}, {"sh", "-c", "exec \"$@\" >&-", "sh"});
    EXPECT_EQ(r.status, 1);
    expect_error_message(r.err, "write error", EBADF);
  }
}

// A write that fails while the input from a pipe has more to come, but
// not yet, is reported at once: the program does not wait for the next
// read to tell it.
TEST(Process, AFailedWriteIsNotHeldBackByAWaitingPipe) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  const int out = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const std::string err_path = temp_path("stderr");
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = spawn(in[0], out, err);
  close(in[0]);
  close(out);
  close(err);
  // More than a block of output, of which the program may not read all.
  signal(SIGPIPE, SIG_IGN);
  const std::string input = repeat("y\n", 100000);
  std::string_view lines = input;
  for (ssize_t put = 0; !lines.empty() && (put = write(in[1], lines.data(), lines.size())) > 0;) {
    lines.remove_prefix(static_cast<std::size_t>(put));
  }
  // The pipe stays open, and quiet, for as long as the program may take.
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 2000 && ended == 0; ++i) {
    ended = waitpid(pid, &status, WNOHANG);
    usleep(10000);
  }
  close(in[1]);
  if (ended == 0) {
    ADD_FAILURE() << "still running 20 s after its output failed";
    wait_status(pid);
    return;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  expect_error_message(read_file(err_path), "write error", ENOSPC);
}

// Where the address space is too small for a second thread's stack, or
// for its memory too, one thread converts it all, the same.
TEST(Process, ConvertsWithoutRoomForASecondThread) {
  if (under_sanitizer || program().windows || program().emulated) {
    GTEST_SKIP() << "the sanitizers and emulators need address space of their own";
  }
  const std::string in_path = temp_path("stdin");
  const std::string input = repeat(text("\x8E\x84\x82\xCD\n"), 200000);  // 私は
  write_file(in_path, input);
  for (const char* kib : {"8192", "12288", "65536"}) {
    const outcome r = run_paths(in_path, "", {}, with_address_space(kib));
    EXPECT_EQ(r.status, 0) << kib << " KiB";
    EXPECT_TRUE(r.out == model::program_output(program().enc, input)) << kib << " KiB";
  }
}

// An input that is standard output's own file, with bytes left to read,
// would read what is written into it, perhaps without end: it is refused
// and the others are converted.
TEST(Process, InputFileIsOutputFile) {
  const std::string f = temp_path("f");
  const std::string g = temp_path("g");
  const std::string f_in = text("\x82\xC5\x82\xB7\n");                            // です
  const std::string g_in = text("\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81\x42\n");    // でしょう。
  const std::string g_out = text("\x82\xBE\x82\xB7\x82\xD7\x81\x42") + lf_out();  // だすべ。
  struct same_file_case {
    const char* what;
    std::vector<std::string> args;
    bool f_is_input;  // standard input reads f (else /dev/null)
    int out_flags;    // how f is opened as standard output
    int status;
    std::string f_after;
    const char* refused;  // the input named in the message, or none
  };
  const same_file_case cases[] = {
      {"f g >> f", {f, g}, false, O_APPEND, 1, f_in + g_out, "f"},
      {"g f > f", {g, f}, false, O_TRUNC, 1, g_out, "f"},
      {"f > f, emptied by the shell", {f}, false, O_TRUNC, 0, "", nullptr},
      {"< f >> f", {}, true, O_APPEND, 1, f_in, "standard input"},
      {"- < f 1<>f, written over", {"-"}, true, 0, 1, f_in, "standard input"},
  };
  // Should the program read its own output after all, it is stopped at
  // 16 MiB (SIGXFSZ) rather than fill the disk.
  rlimit file_size{};
  getrlimit(RLIMIT_FSIZE, &file_size);
  const rlimit bounded{16 << 20, file_size.rlim_max};
  setrlimit(RLIMIT_FSIZE, &bounded);
  for (const same_file_case& c : cases) {
    write_file(f, f_in);
    write_file(g, g_in);
    const std::string err_path = temp_path("stderr");
    const int in = open(c.f_is_input ? f.c_str() : "/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(f.c_str(), O_RDWR | O_CLOEXEC | c.out_flags);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = spawn(in, out, err, c.args);
    close(in);
    close(out);
    close(err);
    EXPECT_EQ(wait_status(pid), c.status) << c.what;
    EXPECT_EQ(read_file(f), c.f_after) << c.what;
    const std::string who = c.refused == nullptr                 ? ""
                            : c.refused == std::string_view("f") ? f
                                                                 : c.refused;
    EXPECT_EQ(read_file(err_path), c.refused == nullptr ? ""
                                                        : message(program().name + ": " + who +
                                                                  ": input file is output file\n"))
        << c.what;
  }
  setrlimit(RLIMIT_FSIZE, &file_size);
}

TEST(Process, ReadErrorFromADirectory) {
  const outcome r = run_paths("/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  expect_error_message(r.err, "standard input", EISDIR);
}

// The sample text in Shift_JIS and in UTF-8: the program's own text and
// the other program's.
std::string sample_sjis() {
  return read_file(NAMARI_SOURCE_DIR "/samples/sample.txt");
}

std::string own_text() {
  return text(sample_sjis());
}

std::string other_text() {
  return program().enc == encoding::utf8 ? sample_sjis() : sjis_to_utf8(sample_sjis()).value();
}

// The line a program gives when an input looks like the other's text.
std::string looks_like_other(const std::string& input_name) {
  const bool utf8 = program().enc == encoding::utf8;
  return message(program().name + ": " + input_name + " looks like " +
                 (utf8 ? "Shift_JIS" : "UTF-8") + " text: " + (utf8 ? "namari-sjis" : "namari") +
                 " converts it\n");
}

// Each program notices the other's text, once an input, on its first
// 64 KiB, and converts it all the same; its own text, ASCII and Latin-1
// (which may happen to be valid Shift_JIS or UTF-8) are let be.
TEST(Process, NoticesTheOtherProgramsText) {
  const std::string ascii = repeat("plain ASCII text\n", 4000);  // 68000 bytes
  const std::string latin1 = repeat(
      "Gr\xFC\xDF"
      "e aus K\xF6ln, sch\xF6ne \xC4ra, caf\xE9s\n",
      50);
  // あいうえおかき, and く.
  const bool utf8 = program().enc == encoding::utf8;
  const std::string kana7 = utf8 ? "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB"
                                 : "\u3042\u3044\u3046\u3048\u304A\u304B\u304D";
  const std::string ku = utf8 ? "\x82\xAD" : "\u304F";
  struct guess_case {
    const char* what;
    std::string in;
    bool noticed;
  };
  const guess_case cases[] = {
      {"the other's text", other_text(), true},
      {"the other's text, ending in the first 64 KiB",
       ascii.substr(0, 65536 - other_text().size()) + other_text(), true},
      {"the other's text after the first 64 KiB", ascii + other_text(), false},
      // namari-sjis reads nothing after a SUB; namari reads it as a byte.
      {"the other's text after a SUB", "text\x1a" + other_text(), utf8},
      {"its own text", own_text(), false},
      {"ASCII", ascii, false},
      {"Latin-1", latin1, false},
      {"seven kana in the other's encoding", kana7 + "\n", false},
      {"eight kana", kana7 + ku + "\n", true},
  };
  const std::string file = temp_path("guess");
  for (const guess_case& c : cases) {
    write_file(file, c.in);
    const outcome r = run_paths("/dev/null", "", {file, "-"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(r.out == model::program_output(program().enc, c.in)) << c.what;
    EXPECT_EQ(r.err, c.noticed ? looks_like_other(file) : "") << c.what;
  }
  // Standard input, named as such.
  EXPECT_EQ(run_on(other_text()).err, looks_like_other("standard input"));
}

// The same random streams as the model's tests, through the program.
TEST(Process, AgreesWithTheModelOnRandomStreams) {
  random_text random(1, program().enc);
  for (int i = 0; i < 8; ++i) {
    std::string input = random.stream(2 + random.below(40), 30000);
    if (i % 3 == 0) {
      input += '\x1a';
      input += random.line(5);
    }
    const outcome r = run_on(input);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.out == model::program_output(program().enc, input))
        << "stream " << i << " of " << input.size() << " bytes";
  }
}

// Each kernel the program runs gives the same bytes, and one it does not
// run is refused with the names of those it does: the names come from the
// program, so that one built for another processor, run under an emulator,
// is asked of its own.
TEST(Process, EachKernelGivesTheSameBytes) {
  const char* before = std::getenv("NAMARI_KERNEL");
  const std::string kept = before != nullptr ? before : "";
  setenv("NAMARI_KERNEL", "none-such", 1);
  const outcome refused = run_on("in\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  const std::string start =
      program().name + ": NAMARI_KERNEL=none-such: not a kernel this processor runs (";
  const std::string end = message(")\n");
  ASSERT_TRUE(refused.err.starts_with(start) && refused.err.ends_with(end)) << refused.err;
  std::vector<std::string> kernels;
  std::istringstream names(
      refused.err.substr(start.size(), refused.err.size() - start.size() - end.size()));
  for (std::string name; std::getline(names >> std::ws, name, ',');) {
    kernels.push_back(name);
  }
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.back(), "portable");
  random_text random(3, program().enc);
  std::string input = random.stream(40, 3000);
  const std::string expected = model::program_output(program().enc, input);
  for (const std::string& kernel : kernels) {
    setenv("NAMARI_KERNEL", kernel.c_str(), 1);
    const outcome r = run_on(input);
    EXPECT_EQ(r.status, 0) << kernel;
    EXPECT_EQ(r.err, "") << kernel;
    EXPECT_TRUE(r.out == expected) << kernel;
  }
  if (before != nullptr) {
    setenv("NAMARI_KERNEL", kept.c_str(), 1);
  } else {
    unsetenv("NAMARI_KERNEL");
  }
}

// When the reader of its output goes away, the program ends at once and
// says nothing: killed by SIGPIPE on POSIX, with status 1 on Windows.
TEST(Process, ReaderGoingAwayEndsItQuietly) {
  const std::string in_path = temp_path("stdin");
  write_file(in_path, repeat("ab\n", 3000000));
  const std::string err_path = temp_path("stderr");
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = spawn(in, out[1], err);
  close(in);
  close(err);
  close(out[1]);
  char buf[100];
  EXPECT_GT(read(out[0], buf, sizeof buf), 0);
  close(out[0]);
  EXPECT_EQ(wait_status(pid), program().windows ? 1 : 128 + SIGPIPE);
  EXPECT_EQ(read_file(err_path), "");
}

// A parent may share its terminal or pipe with the O_NONBLOCK flag set.
// With a slow writer before it and a slow reader after it, the program
// waits rather than fail, and nothing is lost.
TEST(Process, NonBlockingPipesOnBothSides) {
  if (program().windows) {
    GTEST_SKIP() << "a POSIX matter";
  }
  int in[2];
  int out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  signal(SIGPIPE, SIG_IGN);  // should the program stop reading, the writer sees EPIPE
  const pid_t pid = spawn(in[0], out[1], STDERR_FILENO);
  close(in[0]);
  close(out[1]);

  const std::string line = text("\x8E\x84\x82\xCD\n");                             // 私は
  const std::string answer = text("\x82\xA8\x82\xA2\x82\xBE\x82\xCE") + lf_out();  // おいだば
  const std::size_t lines = 100000;  // several pipefuls of output
  // The program finds its input empty now and then.
  std::thread writer = write_blocks(in[1], repeat(line, 10000), lines / 10000, "", 20000);
  usleep(200000);  // and its output full
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  writer.join();
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_TRUE(got == repeat(answer, lines)) << got.size() << " bytes";
}

// What is typed at a terminal is not second-guessed, whatever it looks
// like.
TEST(Process, TypedTextIsNotSecondGuessed) {
  if (program().windows) {
    GTEST_SKIP() << "a console gives typed text in the program's encoding";
  }
  const std::string err_path = temp_path("stderr");
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Lines without echo; Ctrl-D at a line's start ends the input.
  const auto [master, pid] =
      start_on_terminal([](termios& mode) { mode.c_lflag &= ~tcflag_t{ECHO}; }, err);
  close(err);
  ASSERT_GE(master, 0);
  const std::string typed = other_text() + "\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_EQ(wait_status(pid), 0);
  close(master);
  EXPECT_EQ(read_file(err_path), "");
}

// The guess is told once the first 64 KiB have been read, while the input
// goes on.
TEST(Process, TellsTheGuessAsTheTextPasses) {
  const std::string first = repeat(other_text(), 65536 / other_text().size() + 1);
  int in[2];
  int out[2];
  int err[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = spawn(in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string told = looks_like_other("standard input");
  std::string shown;
  EXPECT_TRUE(wait_for_text(err[0], told, shown)) << shown;
  close(in[1]);
  reader.join();
  EXPECT_EQ(wait_status(pid), 0);
  EXPECT_TRUE(got == model::program_output(program().enc, first));
  char rest[256];
  EXPECT_EQ(read(err[0], rest, sizeof rest), 0);  // once
  close(out[0]);
  close(err[0]);
}

// On a terminal each line is answered before the next one is typed.
TEST(Process, TerminalLinesAreAnsweredOneByOne) {
  if (program().windows) {
    GTEST_SKIP() << "a Windows console is tested by ConsoleUnderWine";
  }
  // No echo and no translation: the bytes are the program's own.
  unsetenv("NO_COLOR");
  const auto [master, pid] = start_on_terminal([](termios& mode) { cfmakeraw(&mode); });
  ASSERT_GE(master, 0);

  // (A terminal is shown the replaced words in colour.)
  const std::pair<std::string, std::string> exchange[] = {
      {text("\x8E\x84\x82\xCD\n"), "\x1b[32m" + text("\x82\xA8\x82\xA2\x82\xBE\x82\xCE") +
                                       "\x1b[m" + lf_out()},  // 私は → おいだば
      {text("\x82\xC5\x82\xB7\n"),
       "\x1b[32m" + text("\x82\xBE\x82\xB7") + "\x1b[m" + lf_out()},  // です → だす
  };
  std::string shown;
  std::string answers;
  for (const auto& [typed, answer] : exchange) {
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_TRUE(wait_for_text(master, answer, shown));
    answers += answer;
  }
  EXPECT_EQ(shown, answers);  // and nothing else
  kill(pid, SIGTERM);
  wait_status(pid);
  close(master);
}

// A Windows console as Wine gives it to a program in a pseudo-terminal with
// a UTF-8 locale: text typed is Unicode, whatever the program's encoding;
// each line is answered before the next is typed; Ctrl-Z and Enter end the
// run with status 0.  The terminal is left as a user's is, but for Ctrl-Z,
// which a Unix terminal would keep as its suspend key.
TEST(Process, ConsoleUnderWine) {
  if (!program().windows) {
    GTEST_SKIP() << "for a Windows build";
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  // (Without colour, whose escapes would come between the words.)
  const auto [master, pid] = start_on_terminal(
      [](termios& mode) { mode.c_cc[VSUSP] = _POSIX_VDISABLE; }, STDERR_FILENO, {"--color=never"});
  ASSERT_GE(master, 0);

  // The console is ready once it has taken the terminal out of line mode;
  // what is typed before that would be the terminal's to edit.
  for (int tries = 0; tries < 600; ++tries) {
    termios now{};
    if (tcgetattr(master, &now) == 0 && (now.c_lflag & ICANON) == 0) {
      break;
    }
    usleep(50000);
  }
  std::string shown;
  std::vector<std::pair<std::string, std::string>> exchange = {
      {"私は学生です。\r", "おいだば学生だす。"},
      {"でしょう。\r", "だすべ。"},
  };
  if (program().enc == encoding::utf8) {
    // Ctrl-Z inside a line is a SUB like any other, also where the console
    // hands on a long line in parts, 256 characters each.
    exchange.push_back({std::string(256, 'a') + "\x1a" + "みっともない\r", "みったぐね"});
  }
  for (const auto& [typed, answer] : exchange) {
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_TRUE(wait_for_text(master, answer, shown)) << "shown so far: " << shown;
  }
  ASSERT_EQ(write(master, "\x1a\r", 2), 2);  // Ctrl-Z, Enter
  int status = 0;
  bool ended = false;
  for (int tries = 0; tries < 400 && !ended; ++tries) {
    char buf[256];
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) == 1) {
      const ssize_t n = read(master, buf, sizeof buf);
      shown.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "shown: " << shown;
  if (!ended) {
    kill(pid, SIGKILL);
    wait_status(pid);
  }
  close(master);
  if (const char* transcript = std::getenv("NAMARI_CONSOLE_TRANSCRIPT")) {
    write_file(transcript, shown);
  }
}

// A message at a Windows console names a file as it was given, whatever
// its characters.
TEST(Process, MessageAtAConsoleUnderWine) {
  if (!program().windows) {
    GTEST_SKIP() << "for a Windows build";
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::string missing = temp_path("\u7121\u3044-\uD55C\uAE00.txt");  // 無い-한글.txt
  const auto [master, pid] = start_on_terminal([](termios&) {}, -1, {missing});
  ASSERT_GE(master, 0);
  std::string shown;
  EXPECT_TRUE(wait_for_text(master, program().name + ": " + missing + ": ", shown))
      << "shown: " << shown;
  EXPECT_EQ(wait_status(pid), 1);
  close(master);
}

}  // namespace
}  // namespace namari
