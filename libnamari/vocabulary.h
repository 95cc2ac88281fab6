// The form of a dictionary for the converter: entries of a key and its
// replacement, sorted by key, ending in a entry with an empty key.  The
// order is that of an encoding's character codes (sjis.h, utf8.h), given as
// the parameter Chars.
#ifndef NAMARI_LIBNAMARI_VOCABULARY_H
#define NAMARI_LIBNAMARI_VOCABULARY_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "libnamari/sjis.h"
#include "libnamari/utf8.h"

namespace namari {

// No replacement of a vocabulary is longer than this many times its key,
// so a converted line is at most this many times as long as its input.
// Output buffers are sized by it.
inline constexpr std::size_t DIALECT_MAX_GROWTH = 2;

struct vocabulary_entry {
  std::string_view key;          // text to find; empty only in the terminator entry
  std::string_view replacement;  // text written in its place
};

// Character-by-character comparison by code, a proper prefix first: the
// order the entries of a vocabulary must be in.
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

// The checks every vocabulary must pass: sorted, unique, non-empty keys,
// terminated, and no replacement longer than `max_growth` times its key.
template <class Chars>
constexpr bool well_formed(std::span<const vocabulary_entry> vocabulary, std::size_t max_growth) {
  if (vocabulary.empty()) {
    return false;
  }
  const vocabulary_entry& end = vocabulary.back();
  if (!end.key.empty() || !end.replacement.empty()) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < vocabulary.size(); ++i) {
    const vocabulary_entry& entry = vocabulary[i];
    if (entry.key.empty() || entry.replacement.size() > max_growth * entry.key.size()) {
      return false;
    }
    if (i > 0 && !key_less<Chars>(vocabulary[i - 1].key, entry.key)) {
      return false;
    }
  }
  return true;
}

// True when every key and replacement of the vocabulary passes `check`.
constexpr bool every_text(std::span<const vocabulary_entry> vocabulary,
                          bool (*check)(std::string_view)) {
  for (const vocabulary_entry& entry : vocabulary) {
    if (!check(entry.key) || !check(entry.replacement)) {
      return false;
    }
  }
  return true;
}

}  // namespace namari

#endif
