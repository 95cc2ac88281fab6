// The two converters: one template over the vocabulary and its character
// rules, compiled for each encoding.
#include "libnamari/convert.h"

#include "libnamari/longest_match.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"

namespace namari {
namespace {

using sjis_index = vocabulary_index<sjis_chars, sjis_vocabulary>;
using utf8_index = vocabulary_index<utf8_chars, utf8_vocabulary>;

template <class Index>
constexpr line_converter converter_of() {
  using match = longest_match<Index>;
  return {match::convert_line, match::convert_settled, match::convert_dos_lines,
          match::convert_unix_lines};
}

}  // namespace

const line_converter sjis_lines = converter_of<sjis_index>();
const line_converter utf8_lines = converter_of<utf8_index>();

}  // namespace namari
