#include "convert/convert.h"

#include <algorithm>
#include <cstring>

namespace namari {
namespace {

// What one position of the line turns into: `text` is written in place of
// the `consumed` bytes that start there.
struct step {
  std::string_view text;
  std::size_t consumed;
};

// The character of the row's key at byte offset k is this code (key_char_is)
// or below it (key_char_below).  A key that ends at or before k has no
// character there, so neither holds.
template <class Chars>
bool key_char_is(const dialect_entry& row, std::size_t k, typename Chars::code_type code) {
  return k < row.key.size() && Chars::at(row.key, k).code == code;
}

template <class Chars>
bool key_char_below(const dialect_entry& row, std::size_t k, typename Chars::code_type code) {
  return k < row.key.size() && Chars::at(row.key, k).code < code;
}

// The first row whose key's first character is not smaller than c.  The
// first characters ascend with the rows, so a group of rows whose last one
// is smaller is passed over at once: blocks of SCAN_BLOCK rows, then of 4,
// then single rows.  The terminator and the filler after it are never
// smaller, and the last block holds the terminator, so every read stays in
// the column.
template <class Code>
std::size_t first_not_smaller(std::span<const Code> codes, Code c) {
  static_assert(SCAN_BLOCK % 4 == 0, "the steps of 4 stay inside the block");
  std::size_t r = 0;
  while (codes[r + SCAN_BLOCK - 1] < c) {
    r += SCAN_BLOCK;
  }
  while (codes[r + 3] < c) {
    r += 4;
  }
  while (codes[r] < c) {
    ++r;
  }
  return r;
}

// Copies one character of `width` bytes.  A loop bounded by the widest
// character unrolls into a few moves, where a copy of a length known only
// at run time would call memcpy for every character.
template <class Chars>
char* copy_char(const char* from, std::size_t width, char* to) {
  for (std::size_t i = 0; i < Chars::max_width && i < width; ++i) {
    to[i] = from[i];
  }
  return to + width;
}

// The bytes of `text` from `from` on, `count` of them at most: substr's
// bounds check would bring in the C++ runtime's exception, and every caller
// passes a `from` inside the text.
inline std::string_view part(std::string_view text, std::size_t from,
                             std::size_t count = std::string_view::npos) {
  return {text.data() + from, std::min(count, text.size() - from)};
}

// Among the rows that agree with the line from p through the end of the
// run's first (shortest) key, the last one whose whole key is there wins:
// a key that extends another sorts after it.
inline step resolve(std::string_view rest, std::span<const dialect_entry> run) {
  for (std::size_t r = run.size() - 1; r > 0; --r) {
    const std::string_view key = run[r].key;
    if (rest.size() >= key.size() && std::memcmp(rest.data(), key.data(), key.size()) == 0) {
      return {run[r].replacement, run[r].key.size()};
    }
  }
  return {run[0].replacement, run[0].key.size()};
}

// Goes on with a search at p whose first character, k bytes wide, begins
// the keys of the rows in `run`: narrows that run one character of the line
// at a time until the shortest key in it has matched whole, or the search
// fails.
// Returns nothing (an empty step) on a failure.
template <class Chars>
step narrow(std::string_view line, std::size_t p, std::size_t k,
            std::span<const dialect_entry> run) {
  std::size_t first = 0;
  std::size_t last = run.size();  // the run is [first, last)
  for (;;) {
    if (run[first].key.size() == k) {
      return resolve(part(line, p), run.subspan(first, last - first));
    }
    if (p + k == line.size()) {
      return {part(line, p, k), k};  // the line ends inside a key: copied as it stands
    }
    const auto d = Chars::at(line, p + k);
    while (first < last && key_char_below<Chars>(run[first], k, d.code)) {
      ++first;
    }
    if (first == last || !key_char_is<Chars>(run[first], k, d.code)) {
      return {};
    }
    std::size_t end = first + 1;
    while (end < last && key_char_is<Chars>(run[end], k, d.code)) {
      ++end;
    }
    last = end;
    k += d.width;
  }
}

// Converts the positions of `line` before `stop`; returns where the next
// position starts and how much was written.  At each position the table is
// scanned from the top for the first row that is not smaller than the
// line's character; if that row's key starts with the character, the run
// of rows that share it is narrowed further.  After a failure at any depth
// only the one character at p is copied.
template <class Chars>
convert_progress convert_until(std::string_view line, std::size_t stop, char* out,
                               const basic_dialect<Chars>& table) {
  const auto firsts = table.first_codes;
  const std::size_t keys = table.rows.size() - 1;  // the rows before the terminator
  // A byte below both 0x80 and the first row's first character is a
  // one-byte character that ends the scan at the first row: it is copied
  // straight away.
  const auto plain_below = std::min<typename Chars::code_type>(0x80, firsts[0]);
  const char* in = line.data();
  std::size_t p = 0;
  char* q = out;
  while (p < stop) {
    if (static_cast<unsigned char>(in[p]) < plain_below) {
      *q++ = in[p++];
      continue;
    }
    const auto c = Chars::at(line, p);
    const std::size_t first = first_not_smaller(firsts, c.code);
    if (first < keys && firsts[first] == c.code) {
      std::size_t last = first + 1;
      while (last < keys && firsts[last] == c.code) {
        ++last;
      }
      const step s = narrow<Chars>(line, p, c.width, table.rows.subspan(first, last - first));
      if (s.consumed > 0) {
        q = std::copy(s.text.begin(), s.text.end(), q);
        p += s.consumed;
        continue;
      }
    }
    q = copy_char<Chars>(in + p, c.width, q);
    p += c.width;
  }
  return {p, static_cast<std::size_t>(q - out)};
}

template <class Chars>
convert_progress settled(std::string_view front, char* out, const basic_dialect<Chars>& table) {
  std::size_t longest = 1;
  for (const dialect_entry& row : table.rows) {
    longest = std::max(longest, row.key.size());
  }
  // Deciding p looks at the characters that start within the longest key's
  // bytes; the last of them reaches at most max_width - 1 bytes further,
  // and one more byte tells a character cut by the end of `front` from a
  // whole one.
  const std::size_t margin = longest + Chars::max_width - 1;
  const std::size_t stop = front.size() >= margin ? front.size() - margin + 1 : 0;
  return convert_until(front, stop, out, table);
}

}  // namespace

std::size_t convert_line(std::string_view line, char* out, const dialect& table) {
  return convert_until(line, line.size(), out, table).written;
}

std::size_t convert_line(std::string_view line, char* out, const utf8_dialect& table) {
  return convert_until(line, line.size(), out, table).written;
}

convert_progress convert_settled(std::string_view front, char* out, const dialect& table) {
  return settled(front, out, table);
}

convert_progress convert_settled(std::string_view front, char* out, const utf8_dialect& table) {
  return settled(front, out, table);
}

const line_converter sjis_lines{
    [](std::string_view line, char* out) { return convert_line(line, out, vocabulary); },
    [](std::string_view front, char* out) { return convert_settled(front, out, vocabulary); },
};

const line_converter utf8_lines{
    [](std::string_view line, char* out) { return convert_line(line, out, vocabulary_utf8); },
    [](std::string_view front, char* out) { return convert_settled(front, out, vocabulary_utf8); },
};

}  // namespace namari
