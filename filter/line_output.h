// Standard output: pieces of output handed on at once (to a terminal) or
// collected in a small buffer that is written out when the next piece would
// not fit, and at the end.
#ifndef NAMARI_FILTER_LINE_OUTPUT_H
#define NAMARI_FILTER_LINE_OUTPUT_H

#include <cstddef>
#include <string_view>

#include "filter/io.h"

namespace namari {

inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 512;

class line_output {
 public:
  line_output(byte_sink& sink, bool buffered) : sink_(sink), buffered_(buffered) {}

  // Each returns false when a write failed, with the reason in error().
  bool put(std::string_view piece);
  bool flush();

  int error() const { return sink_.error(); }

 private:
  bool write(std::string_view bytes);

  byte_sink& sink_;
  bool buffered_;
  std::size_t used_ = 0;
  char buffer_[OUTPUT_BUFFER_SIZE];
};

}  // namespace namari

#endif
