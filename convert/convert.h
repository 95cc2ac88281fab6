// The longest-match converter: rewrites one line by a vocabulary, in
// Shift_JIS or in UTF-8 by the vocabulary's character rules.  It works on
// bytes in memory and knows nothing of where they come from or go to.
#ifndef NAMARI_CONVERT_CONVERT_H
#define NAMARI_CONVERT_CONVERT_H

#include <cstddef>
#include <string_view>

#include "convert/dialect.h"
#include "convert/dialect_table.h"
#include "convert/dialect_table_utf8.h"
#include "convert/index.h"

namespace namari {

using sjis_vocabulary = compiled_vocabulary<sjis_chars, dialect_table>;
using utf8_vocabulary = compiled_vocabulary<utf8_chars, dialect_table_utf8>;
inline constexpr sjis_vocabulary vocabulary{};
inline constexpr utf8_vocabulary vocabulary_utf8{};

struct convert_progress {
  std::size_t consumed;  // input bytes converted, from the front
  std::size_t written;   // output bytes that stand for them
};

// Converts a whole line (without its line end) into `out` and returns the
// number of bytes written.  At each position the longest key that starts
// there is replaced; if instead the rest of the line is the start of a key,
// the rest is copied unchanged; otherwise one character is copied.
// `out` must have room for DIALECT_MAX_GROWTH * line.size() bytes when the
// vocabulary is one of the two above.
template <class Vocabulary = sjis_vocabulary>
std::size_t convert_line(std::string_view line, char* out, Vocabulary = {});

// How the lines of a text end, when one call converts many.
enum class line_ends {
  none,  // the text is one line: an LF in it is an ordinary byte
  crlf,  // each LF ends a line and is written as CR LF
  kept,  // each LF, or CR LF, ends a line and is written as it stands
};

// Converts a text of many lines as convert_line converts each: a line
// ends at an LF (with `kept`, at a CR right before it) or at the end of
// the text.  `out` must have room for DIALECT_MAX_GROWTH * text.size()
// bytes.
template <line_ends Ends, class Vocabulary>
std::size_t convert_lines(std::string_view text, char* out, Vocabulary = {});

// Converts the front of a line whose end has not been read yet, as far as
// the result can no longer change whatever bytes follow: a position is
// settled once the longest key, and the bytes that tell whether the
// character at its end is whole, fit before the end of `front`.  The bytes
// from `consumed` on are to be converted again with what follows them.
template <class Vocabulary = sjis_vocabulary>
convert_progress convert_settled(std::string_view front, char* out, Vocabulary = {});

extern template std::size_t convert_line(std::string_view, char*, sjis_vocabulary);
extern template std::size_t convert_line(std::string_view, char*, utf8_vocabulary);
extern template convert_progress convert_settled(std::string_view, char*, sjis_vocabulary);
extern template convert_progress convert_settled(std::string_view, char*, utf8_vocabulary);
extern template std::size_t convert_lines<line_ends::crlf>(std::string_view, char*,
                                                           sjis_vocabulary);
extern template std::size_t convert_lines<line_ends::kept>(std::string_view, char*,
                                                           utf8_vocabulary);

// One encoding's converter over its vocabulary, as the line loop takes it.
struct line_converter {
  std::size_t (*convert_line)(std::string_view line, char* out);
  convert_progress (*convert_settled)(std::string_view front, char* out);
};

extern const line_converter sjis_lines;
extern const line_converter utf8_lines;

}  // namespace namari

#endif
