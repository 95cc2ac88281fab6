// Standard output: pieces of output handed on at once (to a terminal) or
// collected into blocks that are written out when the next piece would not
// fit, and at the end.
#ifndef NAMARI_FILTER_LINE_OUTPUT_H
#define NAMARI_FILTER_LINE_OUTPUT_H

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/io.h"

namespace namari {

class line_output {
 public:
  // Collects output in `buffer`; with an empty one, hands each piece on at
  // once.
  line_output(byte_sink& sink, std::span<char> buffer) : sink_(sink), buffer_(buffer) {}

  // Each returns false when a write failed, with the reason in error().
  bool put(std::string_view piece);
  bool flush();

  int error() const { return sink_.error(); }

 private:
  bool write(std::string_view bytes);

  byte_sink& sink_;
  std::span<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace namari

#endif
