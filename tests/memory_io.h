// In-memory sources and sinks for driving the line loop without files.
#ifndef NAMARI_TESTS_MEMORY_IO_H
#define NAMARI_TESTS_MEMORY_IO_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "filter/io.h"

namespace namari {

// Hands out `data` in blocks of the given sizes (used in turn; the largest
// the reader allows when none are given), then reports the end, or fails
// with `fail_with` when that is not 0.
class memory_source : public byte_source {
 public:
  explicit memory_source(std::string_view data, std::vector<std::size_t> blocks = {},
                         int fail_with = 0)
      : data_(data), blocks_(std::move(blocks)), fail_with_(fail_with) {}

  std::ptrdiff_t read(char* buf, std::size_t n) override {
    ++reads_;
    if (data_.empty()) {
      if (fail_with_ != 0) {
        error_ = fail_with_;
        return -1;
      }
      return 0;
    }
    if (!blocks_.empty()) {
      n = std::min(n, std::max<std::size_t>(1, blocks_[next_++ % blocks_.size()]));
    }
    n = std::min(n, data_.size());
    std::memcpy(buf, data_.data(), n);
    data_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

  std::size_t reads() const { return reads_; }

 private:
  std::string_view data_;
  std::vector<std::size_t> blocks_;
  std::size_t next_ = 0;
  std::size_t reads_ = 0;
  int fail_with_;
};

// Keeps what is written; fails with `fail_with` once `room` bytes are taken.
class memory_sink : public byte_sink {
 public:
  explicit memory_sink(std::size_t room = std::string::npos, int fail_with = ENOSPC)
      : room_(room), fail_with_(fail_with) {}

  bool write(const char* buf, std::size_t n) override {
    writes.emplace_back(buf, n);
    if (n > room_ - std::min(room_, data.size())) {
      error_ = fail_with_;
      return false;
    }
    data.append(buf, n);
    return true;
  }

  std::string data;
  std::vector<std::string> writes;

 private:
  std::size_t room_;
  int fail_with_;
};

}  // namespace namari

#endif
