// The longest-match converter: rewrites text by a vocabulary, in Shift_JIS
// or in UTF-8.  It works on bytes in memory and knows nothing of where they
// come from or go to.
#ifndef NAMARI_LIBNAMARI_CONVERT_H
#define NAMARI_LIBNAMARI_CONVERT_H

#include <cstddef>
#include <string_view>

#include "libnamari/vocabulary.h"

namespace namari {

struct convert_progress {
  std::size_t consumed;  // input bytes converted, from the front
  std::size_t written;   // output bytes that stand for them
};

// One encoding's converter over its vocabulary, by one kernel
// (implementation.h).  Output buffers must hold DIALECT_MAX_GROWTH times
// the input.
struct line_converter {
  // Converts a whole line (without its line end) into `out` and returns the
  // number of bytes written.  At each position the longest key that starts
  // there is replaced; if instead the rest of the line is the start of a
  // key, the rest is copied unchanged; otherwise one character is copied.
  // An LF in the line is an ordinary byte.
  std::size_t (*convert_line)(std::string_view line, char* out);

  // Converts the front of a line whose end has not been read yet, as far
  // as the result can no longer change whatever bytes follow: a position is
  // settled once the longest key, and the bytes that tell whether the
  // character at its end is whole, fit before the end of `front`.  The
  // bytes from `consumed` on are to be converted again with what follows
  // them.
  convert_progress (*convert_settled)(std::string_view front, char* out);

  // Convert whole lines, each ending in LF, in one pass, as convert_line
  // converts each line: in DOS text each LF is written as CR LF; in Unix
  // text a CR right before an LF is part of the line end, and each line
  // end is written as it stands.  Return the bytes written.
  std::size_t (*convert_dos_lines)(std::string_view lines, char* out);
  std::size_t (*convert_unix_lines)(std::string_view lines, char* out);
};

}  // namespace namari

#endif
