/*
 * Instantiates the converter templates for the Shift_JIS and UTF-8 vocabularies, and puts each
 * encoding's pair of functions behind plain function pointers, so that a caller can take the
 * encoding as a value instead of a template argument.
 */
#include "convert/convert.h"

#include "convert/longest_match.h"

namespace namari {

// convert.h declares these six `extern template`, so code that includes only that header links
// against the instantiations here; the two lists must stay in step.
template std::size_t convert_line(std::string_view, char*, sjis_vocabulary);
template std::size_t convert_line(std::string_view, char*, utf8_vocabulary);
template convert_progress convert_settled(std::string_view, char*, sjis_vocabulary);
template convert_progress convert_settled(std::string_view, char*, utf8_vocabulary);
template std::size_t convert_lines<line_ends::crlf>(std::string_view, char*, sjis_vocabulary);
template std::size_t convert_lines<line_ends::kept>(std::string_view, char*, utf8_vocabulary);

namespace {

// The wrappers exist for their signature: the templates take the vocabulary as a third parameter,
// and its default argument does not carry over to a function pointer of two parameters.
template <class Vocabulary>
std::size_t line_of(std::string_view line, char* out) {
  return convert_line<Vocabulary>(line, out);
}

template <class Vocabulary>
convert_progress settled_of(std::string_view front, char* out) {
  return convert_settled<Vocabulary>(front, out);
}

}  // namespace

const line_converter sjis_lines{line_of<sjis_vocabulary>, settled_of<sjis_vocabulary>};
const line_converter utf8_lines{line_of<utf8_vocabulary>, settled_of<utf8_vocabulary>};

}  // namespace namari
