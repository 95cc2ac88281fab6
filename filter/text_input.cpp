#include "filter/text_input.h"

#include <algorithm>
#include <cstring>

namespace namari {
namespace {

constexpr char CR = '\r';
constexpr char SUB = '\x1a';

// Removes every CR from buf[0, n) in place; returns the bytes left.
std::size_t remove_cr(char* buf, std::size_t n) {
  auto* cr = static_cast<char*>(std::memchr(buf, CR, n));
  if (cr == nullptr) {
    return n;
  }
  char* out = cr;
  for (const char* p = cr + 1; p < buf + n; ++p) {
    if (*p != CR) {
      *out++ = *p;
    }
  }
  return static_cast<std::size_t>(out - buf);
}

}  // namespace

std::ptrdiff_t text_input::read(char* buf, std::size_t n) {
  n = std::min(n, READ_SIZE);
  // A block of nothing but CRs holds no text: read on rather than report
  // an end that has not come.
  while (!ended_) {
    const std::ptrdiff_t got = source_.read(buf, n);
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      ended_ = true;
      break;
    }
    auto size = static_cast<std::size_t>(got);
    if (const void* sub = std::memchr(buf, SUB, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(sub) - buf);
      ended_ = true;
    }
    size = remove_cr(buf, size);
    if (size > 0) {
      return static_cast<std::ptrdiff_t>(size);
    }
  }
  return 0;
}

}  // namespace namari
