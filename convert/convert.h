// The longest-match converter: rewrites one line by the rows of a dialect
// table.  It works on bytes in memory and knows nothing of where they come
// from or go to.
#ifndef NAMARI_CONVERT_CONVERT_H
#define NAMARI_CONVERT_CONVERT_H

#include <cstddef>
#include <string_view>

#include "convert/dialect.h"
#include "convert/dialect_table.h"

namespace namari {

// Converts a whole line (without its line end) into `out` and returns the
// number of bytes written.  At each position the longest key that starts
// there is replaced; if instead the rest of the line is the start of a key,
// the rest is copied unchanged; otherwise one character is copied.
// `out` must have room for DIALECT_MAX_GROWTH * line.size() bytes when the
// table is the vocabulary.
std::size_t convert_line(std::string_view line, char* out, const dialect& table = vocabulary);

struct convert_progress {
  std::size_t consumed;  // input bytes converted, from the front
  std::size_t written;   // output bytes that stand for them
};

// Converts the front of a line whose end has not been read yet, as far as
// the result can no longer change whatever bytes follow: a position is
// settled once the table's longest key and one more byte fit before the end
// of `front`.  The bytes from `consumed` on are to be converted again with
// what follows them.
convert_progress convert_settled(std::string_view front, char* out,
                                 const dialect& table = vocabulary);

}  // namespace namari

#endif
