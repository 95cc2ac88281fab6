/*
 * Reads and writes through a file descriptor, repeating a call that a signal interrupted before it
 * moved any bytes.
 */
#include "filter/io.h"

#include <unistd.h>

#include <cerrno>

namespace namari {

std::ptrdiff_t fd_source::read(char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

bool fd_sink::write(const char* buf, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd_, buf, n);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // One call may take only part of the bytes; the loop goes on with the rest.
    buf += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace namari
