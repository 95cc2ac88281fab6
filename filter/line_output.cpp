#include "filter/line_output.h"

#include <cstring>

namespace namari {

bool line_output::put(std::string_view piece) {
  if (piece.empty()) {
    return true;
  }
  if (!buffered_) {
    return write(piece);
  }
  if (piece.size() > OUTPUT_BUFFER_SIZE - used_) {
    if (!flush()) {
      return false;
    }
    if (piece.size() >= OUTPUT_BUFFER_SIZE) {
      return write(piece);  // it would only pass through the buffer
    }
  }
  std::memcpy(buffer_ + used_, piece.data(), piece.size());
  used_ += piece.size();
  return true;
}

bool line_output::flush() {
  const std::size_t n = used_;
  used_ = 0;
  return write({buffer_, n});
}

bool line_output::write(std::string_view bytes) {
  return bytes.empty() || sink_.write(bytes.data(), bytes.size());
}

}  // namespace namari
