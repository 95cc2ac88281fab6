// Runs the built program with files, pipes or devices as its standard
// streams, for tests of the whole process.
#ifndef NAMARI_TESTS_PROCESS_H
#define NAMARI_TESTS_PROCESS_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/text_rules.h"

extern char** environ;

namespace namari {

// The program under test, from the environment: NAMARI_PROGRAM is its
// command line, words separated by spaces (a Windows build runs as
// "wine64 build-windows/namari-sjis.exe", an ARM64 one as
// "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/namari").  Its name
// says which program it is: namari reads and writes UTF-8, namari-sjis
// Shift_JIS.
struct program_under_test {
  std::vector<std::string> words;
  std::string name;  // the name it gives in its messages
  encoding enc;
  bool windows;   // run under Wine
  bool emulated;  // run under qemu's user-mode emulator
};

inline const program_under_test& program() {
  static const program_under_test p = [] {
    program_under_test p{};
    const char* command = std::getenv("NAMARI_PROGRAM");
    std::istringstream words(command != nullptr ? command : "");
    for (std::string w; words >> w;) {
      p.words.push_back(w);
    }
    if (!p.words.empty()) {
      std::string_view file = p.words.back();
      file.remove_prefix(file.find_last_of('/') + 1);
      p.windows = file.ends_with(".exe");
      p.name = file.substr(0, p.windows ? file.size() - 4 : file.size());
      p.enc = p.name.ends_with("-sjis") ? encoding::sjis : encoding::utf8;
      std::string_view first = p.words.front();
      first.remove_prefix(first.find_last_of('/') + 1);
      p.emulated = first.starts_with("qemu-");
    }
    return p;
  }();
  return p;
}

// Whether this build, and with it the program under test, runs under
// AddressSanitizer or ThreadSanitizer, whose shadow memory makes resident
// sizes meaningless and takes far more address space than any limit on it
// here leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool under_sanitizer = true;
#elif defined(__has_feature)
constexpr bool under_sanitizer =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool under_sanitizer = false;
#endif

inline std::string temp_path(const char* name) {
  return testing::TempDir() + "namari-" + std::to_string(getpid()) + "-" + name;
}

inline void write_file(const std::string& path, std::string_view data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Starts the program with the given descriptors as its standard streams
// and `args` after its own words; `before` comes before them, a command
// that runs the program (a shell that first sets a limit, say).
inline pid_t spawn(int in, int out, int err, const std::vector<std::string>& args = {},
                   const std::vector<std::string>& before = {}) {
  if (program().words.empty()) {
    ADD_FAILURE() << "NAMARI_PROGRAM must name the program to test";
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& w : before) {
    argv.push_back(const_cast<char*>(w.c_str()));
  }
  for (const std::string& w : program().words) {
    argv.push_back(const_cast<char*>(w.c_str()));
  }
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  // The program starts with SIGPIPE at its default, whatever the test does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0) << argv[0];
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A command before the program's that runs it with at most `kib` KiB of
// address space.
inline std::vector<std::string> with_address_space(const std::string& kib) {
  return {"/bin/sh", "-c", "ulimit -v " + kib + " && exec \"$@\"", "sh"};
}

inline int wait_status(pid_t pid) {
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
// own when empty), with `args`, through the command `before` if any.
inline outcome run_paths(const std::string& in_path, std::string out_path = "",
                         const std::vector<std::string>& args = {},
                         const std::vector<std::string>& before = {}) {
  const std::string err_path = temp_path("stderr");
  const bool own_out = out_path.empty();
  if (own_out) {
    out_path = temp_path("stdout");
  }
  const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  EXPECT_GE(err, 0);
  const pid_t pid = spawn(in, out, err, args, before);
  close(in);
  close(out);
  close(err);
  outcome r{wait_status(pid), own_out ? read_file(out_path) : "", read_file(err_path)};
  return r;
}

inline outcome run_on(std::string_view input, const std::string& out_path = "",
                      const std::vector<std::string>& args = {}) {
  const std::string in_path = temp_path("stdin");
  write_file(in_path, input);
  return run_paths(in_path, out_path, args);
}

}  // namespace namari

#endif
