#include "convert/convert.h"

#include <algorithm>

namespace namari {
namespace {

// What one position of the line turns into: `text` is written in place of
// the `consumed` bytes that start there.
struct step {
  std::string_view text;
  std::size_t consumed;
};

// True when the row's key has a character at byte offset k with this code.
// The terminator's empty key has none, so a scan stops there.
bool key_char_is(const dialect_entry& row, std::size_t k, std::uint16_t code) {
  return k < row.key.size() && char_code(row.key, k).code == code;
}

bool key_char_below(const dialect_entry& row, std::size_t k, std::uint16_t code) {
  return k < row.key.size() && char_code(row.key, k).code < code;
}

// Among the rows that agree with the line from p through the end of the
// run's first (shortest) key, the last one whose whole key is there wins:
// a key that extends another sorts after it.
step resolve(std::string_view rest, dialect run) {
  for (std::size_t r = run.size() - 1; r > 0; --r) {
    if (rest.starts_with(run[r].key)) {
      return {run[r].replacement, run[r].key.size()};
    }
  }
  return {run[0].replacement, run[0].key.size()};
}

// Decides what the position p turns into.  The search scans the table from
// the top for the first row that is not smaller than the line's character,
// then narrows the run of rows that share the line's text one character at
// a time.
step decide(std::string_view line, std::size_t p, dialect table) {
  const sjis_char c = char_code(line, p);
  const step copy_one{line.substr(p, c.width), c.width};
  std::size_t first = 0;
  std::size_t last = std::min(table.size(), SCAN_LIMIT);  // the run is [first, last)
  std::size_t k = 0;
  sjis_char d = c;
  for (;;) {
    while (first < last && key_char_below(table[first], k, d.code)) {
      ++first;
    }
    if (first == last || !key_char_is(table[first], k, d.code)) {
      return copy_one;  // after a failure at any depth, only the one character
    }
    std::size_t end = first + 1;
    while (end < last && key_char_is(table[end], k, d.code)) {
      ++end;
    }
    last = end;
    k += d.width;
    if (table[first].key.size() == k) {
      return resolve(line.substr(p), table.subspan(first, last - first));
    }
    if (p + k == line.size()) {
      return {line.substr(p, k), k};  // the line ends inside a key: copied as it stands
    }
    d = char_code(line, p + k);
  }
}

// Converts the positions of `line` before `stop`; returns where the next
// position starts and how much was written.
convert_progress convert_until(std::string_view line, std::size_t stop, char* out, dialect table) {
  std::size_t p = 0;
  char* q = out;
  while (p < stop) {
    const step s = decide(line, p, table);
    q = std::copy(s.text.begin(), s.text.end(), q);
    p += s.consumed;
  }
  return {p, static_cast<std::size_t>(q - out)};
}

}  // namespace

std::size_t convert_line(std::string_view line, char* out, dialect table) {
  return convert_until(line, line.size(), out, table).written;
}

convert_progress convert_settled(std::string_view front, char* out, dialect table) {
  std::size_t longest = 0;
  for (const dialect_entry& row : table.first(std::min(table.size(), SCAN_LIMIT))) {
    longest = std::max(longest, row.key.size());
  }
  // Deciding p looks at most at the longest key's bytes (or one two-byte
  // character), plus one byte more to tell a lead byte at the line's end
  // from the start of a two-byte character.
  const std::size_t margin = std::max<std::size_t>(longest, 2) + 1;
  const std::size_t stop = front.size() >= margin ? front.size() - margin + 1 : 0;
  return convert_until(front, stop, out, table);
}

}  // namespace namari
