// Runs the built program on a pseudo-terminal, as a user at a terminal
// would, for tests of the whole process.
#ifndef NAMARI_TESTS_TERMINAL_H
#define NAMARI_TESTS_TERMINAL_H

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/process.h"

namespace namari {

// Reads what the terminal shows until `text` has appeared or 20 s pass;
// everything read is added to `shown`.
inline bool wait_for_text(int master, std::string_view text, std::string& shown) {
  const std::size_t from = shown.size();
  while (shown.find(text, from) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) {
      return false;
    }
    char buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      return false;
    }
    shown.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

struct terminal_run {
  int master;  // the terminal's other side, or -1 when it could not be made
  pid_t pid;
};

// Starts the program with a new pseudo-terminal as its standard input and
// output, its mode first changed by `adjust`; standard error is `err`, or
// the terminal too for -1.
inline terminal_run start_on_terminal(void (*adjust)(termios&), int err = STDERR_FILENO,
                                      const std::vector<std::string>& args = {}) {
  int master = -1;
  int slave = -1;
  termios mode{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || tcgetattr(slave, &mode) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return {-1, -1};
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  adjust(mode);
  EXPECT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
  const pid_t pid = spawn(slave, slave, err < 0 ? slave : err, args);
  close(slave);
  return {master, pid};
}

// Everything the terminal shows until the program has closed it.
inline std::string read_shown(int master) {
  std::string shown;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) {
      ADD_FAILURE() << "the terminal showed nothing more for 20 s";
      return shown;
    }
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      return shown;  // EIO: no one holds the terminal any more
    }
    shown.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace namari

#endif
