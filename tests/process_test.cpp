// Runs the built program as a user would: real files, pipes, devices and a
// terminal on its standard input and output.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

extern char** environ;

namespace {

using namespace std::string_view_literals;

std::string temp_path(const char* name) {
  return testing::TempDir() + "namari-" + std::to_string(getpid()) + "-" + name;
}

void write_file(const std::string& path, std::string_view data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Starts the program with the given descriptors as its standard streams.
pid_t spawn(int in, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  char* argv[] = {const_cast<char*>(NAMARI_BINARY), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, NAMARI_BINARY, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the program reading `in_path` and writing `out_path` (a file of its
// own when empty).
outcome run_paths(const std::string& in_path, std::string out_path = "") {
  const std::string err_path = temp_path("stderr");
  const bool own_out = out_path.empty();
  if (own_out) {
    out_path = temp_path("stdout");
  }
  const int in = open(in_path.c_str(), O_RDONLY);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  EXPECT_GE(err, 0);
  const pid_t pid = spawn(in, out, err);
  close(in);
  close(out);
  close(err);
  outcome r{wait_status(pid), own_out ? read_file(out_path) : "", read_file(err_path)};
  return r;
}

outcome run_on(std::string_view input, const std::string& out_path = "") {
  const std::string in_path = temp_path("stdin");
  write_file(in_path, input);
  return run_paths(in_path, out_path);
}

struct io_case {
  const char* what;
  std::string_view in;
  std::string_view out;
};

TEST(Process, InputRules) {
  const io_case cases[] = {
      {"empty input", "", ""},
      {"a lone LF", "\n", "\r\n"},
      {"CR LF", "\r\n", "\r\n"},
      {"CR CR LF", "ab\r\r\n", "ab\r\n"},
      {"a CR inside a line vanishes", "a\rb\n", "ab\r\n"},
      {"nothing but CRs", "\r\r\r", ""},
      {"the last line has no LF", "ab\ncd", "ab\r\ncd\r\n"},
      {"the first SUB ends the input",
       "ab\ncd\x1a"
       "ef\n\x1a",
       "ab\r\ncd\r\n"},
      {"SUB first",
       "\x1a"
       "ab\n",
       ""},
      {"NUL is kept, with what follows", "a\0b\n\0\n"sv, "a\0b\r\n\0\r\n"sv},
      {"a lone lead byte at the end", "\x82\r\n\x82", "\x82\r\n\x82\r\n"},
      {"converted lines",
       "\x8E\x84\x82\xCD\x8Aw\x90\xB6\x82\xC5\x82\xB7\x81\x42\n\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81"
       "\x42\n",
       "\x82\xA8\x82\xA2\x82\xBE\x82\xCE\x8Aw\x90\xB6\x82\xBE\x82\xB7\x81\x42\r\n"
       "\x82\xBE\x82\xB7\x82\xD7\x81\x42\r\n"},
  };
  for (const io_case& c : cases) {
    const outcome r = run_on(c.in);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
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
  const std::string_view unit =
      "A\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";  // Aありません。
  const std::string_view unit_out = "A\x82\xCB\x82\xA6\x82\xC1\x82\xB7\x81\x42";  // Aねえっす。
  for (const std::size_t n : {1160u, 1155u, 80000u}) {  // about 15 kB and 1 MB
    const outcome r = run_on(repeat(unit, n) + "\nA\n" + repeat(unit, n));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == repeat(unit_out, n) + "\r\nA\r\n" + repeat(unit_out, n) + "\r\n")
        << n << " units";
  }
  // でしょ: each one but the last fails at the next で and becomes ですょ;
  // the last is cut off by the end of the line and stays as it is.
  const std::string_view desho = "\x82\xC5\x82\xB5\x82\xE5";
  const std::string_view desuyo = "\x82\xC5\x82\xB7\x82\xE5";
  const outcome r = run_on(repeat(desho, 5001));
  EXPECT_TRUE(r.out == repeat(desuyo, 5000) + std::string(desho) + "\r\n");
}

TEST(Process, WriteErrors) {
  for (const std::size_t lines : {1u, 100000u}) {  // the one write at exit, or the first of many
    const outcome r = run_on(repeat("y\n", lines), "/dev/full");
    EXPECT_EQ(r.status, 1) << lines << " lines";
    EXPECT_EQ(r.err, "namari: write error: No space left on device\n") << lines << " lines";
  }
}

TEST(Process, ReadErrorFromADirectory) {
  const outcome r = run_paths("/");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "namari: read error: Is a directory\n");
}

// Reads from the terminal's other side until a CR LF arrives or 10 s pass.
std::string read_answer(int master) {
  std::string got;
  while (got.find("\r\n") == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) {
      break;
    }
    char buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      break;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// On a terminal each line is answered before the next one is typed.
TEST(Process, TerminalLinesAreAnsweredOneByOne) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // no echo and no translation: the bytes are the program's own
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  const pid_t pid = spawn(slave, slave, STDERR_FILENO);
  close(slave);

  const std::pair<std::string_view, std::string_view> exchange[] = {
      {"\x8E\x84\x82\xCD\n", "\x82\xA8\x82\xA2\x82\xBE\x82\xCE\r\n"},  // 私は → おいだば
      {"\x82\xC5\x82\xB7\n", "\x82\xBE\x82\xB7\r\n"},                  // です → だす
  };
  for (const auto& [typed, answer] : exchange) {
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(read_answer(master), answer);
  }
  kill(pid, SIGTERM);
  wait_status(pid);
  close(master);
}

}  // namespace
