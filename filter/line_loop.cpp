#include "filter/line_loop.h"

#include <cstring>

namespace namari {

// Converts what is left of a line and writes it with its line end.
bool line_filter::finish_line(line_output& out, std::string_view rest) {
  started_ = false;
  std::size_t n = convert_.convert_line(rest, converted_);
  converted_[n++] = '\r';
  converted_[n++] = '\n';
  return out.put({converted_, n});
}

// Makes room in the full buffer for the next read: the pending line moves
// to the front or, when it fills the buffer alone, the front whose result
// can no longer change is converted and written, and the rest kept.
bool line_filter::make_room(line_output& out) {
  if (start_ > 0) {
    std::memmove(line_, line_ + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
    return true;
  }
  const convert_progress done = convert_.convert_settled({line_, end_}, converted_);
  std::memmove(line_, line_ + done.consumed, end_ - done.consumed);
  end_ -= done.consumed;
  started_ = true;
  return out.put({converted_, done.written});
}

filter_result line_filter::run(text_input& in, line_output& out) {
  start_ = end_ = 0;
  started_ = false;
  std::ptrdiff_t got;
  for (;;) {
    if (end_ == LINE_BUFFER_SIZE && !make_room(out)) {
      return {filter_status::write_error, out.error()};
    }
    got = in.read(line_ + end_, LINE_BUFFER_SIZE - end_);
    if (got <= 0) {
      break;
    }
    const char* scan = line_ + end_;
    const char* stop = scan + got;
    end_ += static_cast<std::size_t>(got);
    while (const auto* lf = static_cast<const char*>(std::memchr(scan, '\n', stop - scan))) {
      const auto at = static_cast<std::size_t>(lf - line_);
      if (!finish_line(out, {line_ + start_, at - start_})) {
        return {filter_status::write_error, out.error()};
      }
      start_ = at + 1;
      scan = lf + 1;
    }
    if (start_ == end_) {
      start_ = end_ = 0;
    }
  }
  if ((start_ < end_ || started_) && !finish_line(out, {line_ + start_, end_ - start_})) {
    return {filter_status::write_error, out.error()};
  }
  if (!out.flush()) {
    return {filter_status::write_error, out.error()};
  }
  if (got < 0) {
    return {filter_status::read_error, in.error()};
  }
  return {filter_status::done, 0};
}

}  // namespace namari
