// The form of a dictionary for the converter: rows of a key and its
// replacement, sorted by key, ending in a row with an empty key.  The
// order is that of an encoding's character codes (sjis.h, utf8.h), given as
// the parameter Chars.
#ifndef NAMARI_CONVERT_DIALECT_H
#define NAMARI_CONVERT_DIALECT_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "convert/sjis.h"
#include "convert/utf8.h"

namespace namari {

// Only this many rows from the top of a table are ever looked at; a row
// past it is never matched.
inline constexpr std::size_t SCAN_LIMIT = 5000;

struct dialect_entry {
  std::string_view key;          // text to find; empty only in the terminator row
  std::string_view replacement;  // text written in its place
};

// Character-by-character comparison by code, a proper prefix first: the
// order the rows of a table must be in.
template <class Chars>
constexpr bool key_less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const auto x = Chars::at(a, i);
    const auto y = Chars::at(b, i);
    if (x.code != y.code) {
      return x.code < y.code;
    }
    i += x.width;
  }
  return a.size() < b.size();
}

// The checks every table must pass: sorted, unique, non-empty keys,
// terminated, within the scan limit, and no replacement longer than
// `max_growth` times its key.
template <class Chars>
constexpr bool well_formed(std::span<const dialect_entry> table, std::size_t max_growth) {
  if (table.empty() || table.size() > SCAN_LIMIT) {
    return false;
  }
  const dialect_entry& end = table.back();
  if (!end.key.empty() || !end.replacement.empty()) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    const dialect_entry& row = table[i];
    if (row.key.empty() || row.replacement.size() > max_growth * row.key.size()) {
      return false;
    }
    if (i > 0 && !key_less<Chars>(table[i - 1].key, row.key)) {
      return false;
    }
  }
  return true;
}

// True when every key and replacement of the table passes `check`.
constexpr bool every_text(std::span<const dialect_entry> table, bool (*check)(std::string_view)) {
  for (const dialect_entry& row : table) {
    if (!check(row.key) || !check(row.replacement)) {
      return false;
    }
  }
  return true;
}

// The scan for a line's character passes over this many rows at a time.
inline constexpr std::size_t SCAN_BLOCK = 16;

// The code of each row's first character, derived from the keys at compile
// time and kept beside the rows, then a code not smaller than any character
// (the terminator's, and the filler's up to a whole block).
template <class Chars, std::size_t N>
struct first_code_column {
  static constexpr typename Chars::code_type NO_SMALLER =
      std::numeric_limits<typename Chars::code_type>::max();
  typename Chars::code_type codes[(N + SCAN_BLOCK - 1) / SCAN_BLOCK * SCAN_BLOCK];
};

// Never defined and not constexpr: a call to it stops the compilation with
// its name as the message (the library is built without exceptions).
void the_last_row_must_be_the_terminator_the_scan_stops_there();

template <class Chars, std::size_t N>
consteval first_code_column<Chars, N> first_codes_of(const dialect_entry (&rows)[N]) {
  static_assert(N <= SCAN_LIMIT, "a row past the scan limit would never be matched");
  if (!rows[N - 1].key.empty()) {
    the_last_row_must_be_the_terminator_the_scan_stops_there();
  }
  first_code_column<Chars, N> column{};
  for (auto& code : column.codes) {
    code = column.NO_SMALLER;
  }
  for (std::size_t r = 0; r < N; ++r) {
    if (!rows[r].key.empty()) {
      column.codes[r] = Chars::at(rows[r].key, 0).code;
    }
  }
  return column;
}

// A table as the converter takes it: the rows and their first-character
// column.  The rows must pass well_formed(): the scan relies on their order
// and on the terminator being the last row.
template <class Chars>
struct basic_dialect {
  template <std::size_t N>
  constexpr basic_dialect(const dialect_entry (&table)[N],
                          const first_code_column<Chars, N>& column)
      : rows(table), first_codes(column.codes) {}

  std::span<const dialect_entry> rows;
  std::span<const typename Chars::code_type> first_codes;  // a whole number of SCAN_BLOCKs
};

using dialect = basic_dialect<sjis_chars>;
using utf8_dialect = basic_dialect<utf8_chars>;

}  // namespace namari

#endif
