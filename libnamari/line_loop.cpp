#include "libnamari/line_loop.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace namari {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// DOS text as it comes in: ends the text at the first SUB and removes every
// CR from buf[0, n) in place; returns the bytes left.
std::size_t take_dos_text(char* buf, std::size_t n, bool& ended) {
  const std::size_t text = text_of_read(dos_text, {buf, n}).size();
  if (text < n) {
    ended = true;
    n = text;
  }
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

// The last LF in s[0, n), or null: eight bytes at a time from the end, since
// a read of many short lines is looked at back to its last line's start.
const char* last_lf(const char* s, std::size_t n) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Fu;
  for (; n >= 8; n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, s + n - 8, 8);
    const std::uint64_t x = word ^ (LF * ONES);
    // The top bit of each byte that is zero, exactly (no bit for a byte
    // after a zero), so that the highest is the last LF.
    const std::uint64_t zeros = ~(((x & LOW7) + LOW7) | x | LOW7);
    if (zeros != 0) {
      return s + n - 8 + (63 - std::countl_zero(zeros)) / 8;
    }
  }
  for (const char* p = s + n; p > s;) {
    if (*--p == LF) {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

std::size_t convert_lines(const text_converter& convert, const text_rules& rules,
                          std::string_view lines, char* out) {
  return rules.dos ? convert.convert_dos_lines(lines, out) : convert.convert_unix_lines(lines, out);
}

std::size_t convert_last_line(const text_converter& convert, const text_rules& rules,
                              std::string_view rest, bool started, char* out) {
  if (rest.empty() && !(started && rules.dos)) {
    return 0;
  }
  std::size_t n = convert.convert_line(rest, out);
  if (rules.dos) {
    out[n++] = CR;
    out[n++] = LF;
  }
  return n;
}

std::size_t convert_text(const text_converter& convert, const text_rules& rules,
                         std::string_view text, char* out) {
  const char* lf = last_lf(text.data(), text.size());
  const std::size_t whole = lf == nullptr ? 0 : static_cast<std::size_t>(lf - text.data()) + 1;
  const std::size_t n = convert_lines(convert, rules, {text.data(), whole}, out);
  return n + convert_last_line(convert, rules, {text.data() + whole, text.size() - whole}, false,
                               out + n);
}

std::size_t filter_dos_text(const text_converter& convert, std::string_view text, char* out) {
  text = text_of_read(dos_text, text);
  if (std::memchr(text.data(), CR, text.size()) == nullptr) {
    return convert_text(convert, dos_text, text, out);
  }
  // The line loop writes its output straight into `out`, which has room.
  char line[LINE_BUFFER_SIZE];
  line_loop loop(convert, dos_text, line, out);
  char* q = out;
  while (!text.empty() && !loop.ended()) {
    const std::span<char> space = loop.space();
    const std::size_t n = std::min(space.size(), text.size());
    std::memcpy(space.data(), text.data(), n);
    text.remove_prefix(n);
    q += loop.take(n).size();
    loop.convert_into(q);
  }
  q += loop.finish().size();
  return static_cast<std::size_t>(q - out);
}

std::string_view line_loop::take(std::size_t n) {
  return {converted_, make_room(take_lines(n, true))};
}

std::string_view line_loop::take_unconverted(std::size_t n, bool& converted) {
  const std::size_t copied = take_lines(n, false);
  const std::size_t written = make_room(copied);
  converted = written > copied;
  return {converted_, written};
}

// Takes the n bytes just read and writes out the whole lines they
// complete, converted or as they are.  Returns the bytes written.
std::size_t line_loop::take_lines(std::size_t n, bool convert) {
  char* fresh = line_.data() + end_;
  if (rules_.dos) {
    n = take_dos_text(fresh, n, ended_);
  }
  end_ += n;
  const char* lf = last_lf(fresh, n);
  if (lf == nullptr) {
    return 0;
  }
  const auto whole = static_cast<std::size_t>(lf - line_.data()) + 1;
  const std::string_view lines{line_.data() + start_, whole - start_};
  start_ = whole;
  started_ = false;
  if (!convert) {
    std::memcpy(converted_, lines.data(), lines.size());
    return lines.size();
  }
  return convert_lines(convert_, rules_, lines, converted_);
}

// Leaves room for the next read: the pending line moves to the front when a
// whole read would not fit after it, and when it fills the buffer alone, the
// front whose conversion can no longer change is converted after the
// `written` bytes of output and the rest kept.  Returns the output's size.
std::size_t line_loop::make_room(std::size_t written) {
  if (start_ == end_) {
    start_ = end_ = 0;
    return written;
  }
  if (start_ > 0 && line_.size() - end_ < rules_.read_size) {
    std::memmove(line_.data(), line_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (end_ < line_.size()) {
    return written;
  }
  const convert_progress done =
      convert_.convert_settled({line_.data(), end_}, converted_ + written);
  std::memmove(line_.data(), line_.data() + done.consumed, end_ - done.consumed);
  end_ -= done.consumed;
  started_ = true;
  return written + done.written;
}

std::string_view line_loop::finish() {
  const std::size_t n = convert_last_line(convert_, rules_, {line_.data() + start_, end_ - start_},
                                          started_, converted_);
  start_ = end_ = 0;
  started_ = false;
  return {converted_, n};
}

}  // namespace namari
