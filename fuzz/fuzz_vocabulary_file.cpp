// Any bytes as a vocabulary file, in both encodings, alone and over the
// built-in vocabulary: the loader must not crash or leak, must put every
// error at a line of the file, and a vocabulary it accepts must hold every
// entry once, sorted, each of whole valid characters within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "libnamari/runtime_vocabulary.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"

namespace {

using namespace namari;

bool whole_characters(encoding e, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t width = valid_character_width(e, s, i);
    if (width == 0 || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\0') {
      return false;
    }
    i += width;
  }
  return true;
}

std::size_t lines(std::string_view text) {
  std::size_t n = 1;
  for (const char c : text) {
    n += c == '\n';
  }
  return n;
}

void check(encoding e, std::span<const vocabulary_entry> base, std::string_view text) {
  const vocabulary_source sources[] = {{"fuzz", text}};
  vocabulary_error errors[MAX_VOCABULARY_ERRORS];
  runtime_vocabulary v;
  const std::size_t found = build_vocabulary(e, base, sources, v, errors);
  if (found > MAX_VOCABULARY_ERRORS) {
    std::abort();
  }
  for (std::size_t i = 0; i < found; ++i) {
    if (errors[i].source != 0 || errors[i].line == 0 || errors[i].line > lines(text) ||
        errors[i].reason[0] == '\0' || (i > 0 && errors[i].line < errors[i - 1].line)) {
      std::abort();
    }
  }
  if (found != 0) {
    return;
  }
  for (std::size_t i = 0; i < v.table.size(); ++i) {
    const std::string_view key = v.table.key(i);
    const std::string_view replacement = v.table.replacement(i);
    if (key.empty() || key.size() > MAX_ENTRY_BYTES || replacement.size() > MAX_ENTRY_BYTES ||
        !whole_characters(e, key) || !whole_characters(e, replacement) ||
        (i > 0 && !(e == encoding::utf8 ? v.table.key(i - 1) < key
                                        : key_less<sjis_chars>(v.table.key(i - 1), key)))) {
      std::abort();
    }
  }
}

template <std::size_t N>
std::span<const vocabulary_entry> rows_of(const vocabulary_entry (&table)[N]) {
  return {table, N - 1};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(encoding::utf8, {}, text);
  check(encoding::sjis, {}, text);
  check(encoding::utf8, rows_of(utf8_vocabulary), text);
  check(encoding::sjis, rows_of(sjis_vocabulary), text);
  return 0;
}
