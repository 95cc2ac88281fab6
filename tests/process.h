// Runs the built program with files, pipes or devices as its standard
// streams, for tests of the whole process.
#ifndef NAMARI_TESTS_PROCESS_H
#define NAMARI_TESTS_PROCESS_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

extern char** environ;

namespace namari {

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

// Starts the program with the given descriptors as its standard streams.
inline pid_t spawn(int in, int out, int err) {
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
// own when empty).
inline outcome run_paths(const std::string& in_path, std::string out_path = "") {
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
  const pid_t pid = spawn(in, out, err);
  close(in);
  close(out);
  close(err);
  outcome r{wait_status(pid), own_out ? read_file(out_path) : "", read_file(err_path)};
  return r;
}

inline outcome run_on(std::string_view input, const std::string& out_path = "") {
  const std::string in_path = temp_path("stdin");
  write_file(in_path, input);
  return run_paths(in_path, out_path);
}

}  // namespace namari

#endif
