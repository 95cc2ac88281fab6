/*
 * Copies small pieces into the buffer and sends held bytes ahead of any piece that bypasses it, so
 * output keeps its order.
 */
#include "filter/line_output.h"

#include <cstring>

namespace namari {

bool line_output::put(std::string_view piece) {
  // used_ never exceeds the buffer's size, so the subtraction cannot wrap.
  if (piece.size() > buffer_.size() - used_) {
    if (!flush()) {
      return false;
    }
    if (piece.size() >= buffer_.size()) {
      return write(piece);  // it would only pass through the buffer
    }
  }
  if (!piece.empty()) {
    std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  return true;
}

bool line_output::flush() {
  const std::size_t n = used_;
  // Cleared even if the write fails: those bytes are not sent again.
  used_ = 0;
  return write({buffer_.data(), n});
}

bool line_output::write(std::string_view bytes) {
  return bytes.empty() || sink_.write(bytes.data(), bytes.size());
}

}  // namespace namari
