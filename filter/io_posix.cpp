// Standard input and output on POSIX: plain file descriptors.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "filter/io.h"

namespace namari {
namespace {

// A descriptor that another program shares with us may have been made
// non-blocking; a read or write that would block waits until it can go on.
bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

void wait_until_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Reads from fd; returns what read(2) does, with the reason in `error`.
std::ptrdiff_t read_fd(int fd, char* buf, std::size_t n, int& error) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got >= 0) {
      return got;
    }
    if (would_block(errno)) {
      wait_until_ready(fd, POLLIN);
    } else if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int fd_of(const byte_source& source) {
  return static_cast<int>(source.handle());
}

class fd_source : public byte_source {
 public:
  explicit fd_source(int fd) : byte_source(fd) {}

  std::ptrdiff_t read(char* buf, std::size_t n) override {
    return read_fd(fd_of(*this), buf, n, error_);
  }
};

class fd_sink : public byte_sink {
 public:
  explicit fd_sink(int fd) : fd_(fd) {}

  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(fd_, buf, n);
      if (put >= 0) {
        buf += put;
        n -= static_cast<std::size_t>(put);
      } else if (would_block(errno)) {
        wait_until_ready(fd_, POLLOUT);
      } else if (errno != EINTR) {
        error_ = errno;
        return false;
      }
    }
    return true;
  }

 private:
  int fd_;
};

fd_source standard_input(STDIN_FILENO);
fd_sink standard_output(STDOUT_FILENO);

// Opens a file to read above the standard streams: where one of them was
// closed, a file opened in its place would stand for it, and standard
// output found to be the input itself would refuse it as its own output.
int open_to_read(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) {
    return fd;
  }
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

}  // namespace

file_source::file_source(const char* path)
    : byte_source(open_to_read(path)), opened_(handle_ >= 0) {
  if (!opened_) {
    error_ = errno;
  }
}

file_source::~file_source() {
  if (opened_) {
    ::close(static_cast<int>(handle_));
  }
}

std::ptrdiff_t file_source::read(char* buf, std::size_t n) {
  return read_fd(fd_of(*this), buf, n, error_);
}

// Bytes pass as they are, whatever the terminal's character set.
standard_io open_standard_io(encoding /*program*/) {
  return {standard_input, standard_output, isatty(STDOUT_FILENO) != 0};
}

bool ready_for_escapes(const standard_io& /*io*/) {
  return true;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv + std::min(argc, 1), argv + argc};
}

// Standard error is unbuffered: stdio writes each message in one write,
// so that messages of programs sharing it stay whole lines.
void write_message(std::string_view text) {
  std::fprintf(stderr, "%.*s", static_cast<int>(text.size()), text.data());
}

bool is_terminal(const byte_source& in) {
  return isatty(fd_of(in)) != 0;
}

bool bytes_left(const byte_source& in, std::uint64_t& left) {
  struct stat input {};
  const off_t offset = lseek(fd_of(in), 0, SEEK_CUR);
  if (offset < 0 || fstat(fd_of(in), &input) != 0 || !S_ISREG(input.st_mode)) {
    return false;
  }
  left = input.st_size > offset ? static_cast<std::uint64_t>(input.st_size - offset) : 0;
  return true;
}

bool is_output_file(const byte_source& in) {
  struct stat input {};
  struct stat output {};
  return fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) &&
         fstat(fd_of(in), &input) == 0 && input.st_dev == output.st_dev &&
         input.st_ino == output.st_ino;
}

std::string error_text(int code) {
  return std::strerror(code);
}

}  // namespace namari
