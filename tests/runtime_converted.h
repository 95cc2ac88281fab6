// Text converted over a vocabulary read at run time, into strings of their
// own for comparing with the model, by its trie alone (trie_of) or as the
// library converts it (text_converter: by its index where it has one).
// For the tests and the fuzzers alike.
#ifndef NAMARI_TESTS_RUNTIME_CONVERTED_H
#define NAMARI_TESTS_RUNTIME_CONVERTED_H

#include <cstddef>
#include <string>
#include <string_view>

#include "libnamari/runtime_vocabulary.h"
#include "libnamari/text_converter.h"

namespace namari {

// A vocabulary's trie alone, called as a text_converter is.
struct trie_of {
  const runtime_vocabulary& v;
  std::size_t growth() const { return v.growth; }
  std::size_t convert_line(std::string_view line, char* out) const {
    return namari::convert_line(v, line, out);
  }
  convert_progress convert_settled(std::string_view front, char* out) const {
    return namari::convert_settled(v, front, out);
  }
  std::size_t convert_dos_lines(std::string_view lines, char* out) const {
    return namari::convert_dos_lines(v, lines, out);
  }
  std::size_t convert_unix_lines(std::string_view lines, char* out) const {
    return namari::convert_unix_lines(v, lines, out);
  }
};

// A line, into exactly the room the converter asks for.
template <class Converter>
std::string by(const Converter& c, std::string_view line) {
  std::string out(c.growth() * line.size(), '\0');
  out.resize(c.convert_line(line, out.data()));
  return out;
}

// As a long line is converted: the settled front, then the rest.  A front
// said to take more than it was given comes back as a text no converter
// writes.
template <class Converter>
std::string in_two_by(const Converter& c, std::string_view line, std::size_t cut) {
  std::string out(c.growth() * line.size(), '\0');
  const convert_progress front = c.convert_settled(line.substr(0, cut), out.data());
  if (front.consumed > cut) {
    return "(the front took more than it was given)";
  }
  out.resize(front.written +
             c.convert_line(line.substr(front.consumed), out.data() + front.written));
  return out;
}

// The whole lines of a text as the line loop hands them on, converted by
// the program's rules: in DOS text only up to the first SUB, and without
// CRs.
template <class Converter>
std::string lines_by(const Converter& c, std::string_view text, encoding program) {
  if (program == encoding::sjis) {
    text = text.substr(0, text.find('\x1a'));
  }
  std::string lines;
  for (const char ch : text.substr(0, text.rfind('\n') + 1)) {
    if (program == encoding::utf8 || ch != '\r') {
      lines += ch;
    }
  }
  std::string out(2 * c.growth() * lines.size(), '\0');
  out.resize(program == encoding::sjis ? c.convert_dos_lines(lines, out.data())
                                       : c.convert_unix_lines(lines, out.data()));
  return out;
}

}  // namespace namari

#endif
