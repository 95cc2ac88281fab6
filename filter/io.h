// Raw byte I/O under the stream layer: a source to read from and a sink to
// write to, over a file descriptor or, in tests, over memory.
#ifndef NAMARI_FILTER_IO_H
#define NAMARI_FILTER_IO_H

#include <cstddef>

namespace namari {

class byte_source {
 public:
  virtual ~byte_source() = default;
  // Reads up to n bytes: returns how many (more than 0), 0 at the end of
  // the input, or -1 with errno set when the read failed.
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;
};

class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Writes all n bytes, or returns false with errno set.
  virtual bool write(const char* buf, std::size_t n) = 0;
};

class fd_source : public byte_source {
 public:
  explicit fd_source(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  int fd_;
};

class fd_sink : public byte_sink {
 public:
  explicit fd_sink(int fd) : fd_(fd) {}
  bool write(const char* buf, std::size_t n) override;

 private:
  int fd_;
};

}  // namespace namari

#endif
