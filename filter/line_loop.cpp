#include "filter/line_loop.h"

#include <cstring>

#include "convert/convert.h"

namespace namari {

// Converts what is left of a line and writes it with its line end.
bool line_filter::finish_line(line_output& out, std::string_view rest) {
  std::size_t n = convert_line(rest, converted_);
  converted_[n++] = '\r';
  converted_[n++] = '\n';
  return out.put({converted_, n});
}

// The buffer is full and holds one unfinished line: write the front whose
// result can no longer change and keep the rest for what follows.
bool line_filter::write_settled(line_output& out) {
  const convert_progress done = convert_settled({line_, end_}, converted_);
  std::memmove(line_, line_ + done.consumed, end_ - done.consumed);
  end_ -= done.consumed;
  return out.put({converted_, done.written});
}

filter_result line_filter::run(text_input& in, line_output& out) {
  start_ = end_ = 0;
  bool started = false;  // part of the pending line has been written
  std::ptrdiff_t got;
  for (;;) {
    if (end_ == LINE_BUFFER_SIZE) {
      if (start_ == 0) {
        if (!write_settled(out)) {
          return {filter_status::write_error, out.error()};
        }
        started = true;
      } else {
        std::memmove(line_, line_ + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
      }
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
      started = false;
    }
    if (start_ == end_) {
      start_ = end_ = 0;
    }
  }
  if ((start_ < end_ || started) && !finish_line(out, {line_ + start_, end_ - start_})) {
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
