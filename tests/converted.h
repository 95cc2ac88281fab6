// A line converted into a string of its own, for comparing.
#ifndef NAMARI_TESTS_CONVERTED_H
#define NAMARI_TESTS_CONVERTED_H

#include <string>
#include <string_view>

#include "libnamari/convert.h"
#include "tests/kernels.h"

namespace namari {

// By the converter over a vocabulary of a test's own, by the kernel in
// use, into room for `growth` times the line.
template <class Index>
std::string converted(std::string_view line, Index, std::size_t growth) {
  std::string out(growth * line.size(), '\0');
  out.resize(by_kernel_in_use<Index>().convert_line(line, out.data()));
  return out;
}

// By an encoding's converter over its vocabulary.
inline std::string converted(std::string_view line, const line_converter& convert) {
  std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
  out.resize(convert.convert_line(line, out.data()));
  return out;
}

// As a long line is: the front as far as it is settled when the line is
// cut at `cut`, then the rest as a whole line.
inline std::string converted_in_two(std::string_view line, std::size_t cut,
                                    const line_converter& convert) {
  std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
  const convert_progress front = convert.convert_settled(line.substr(0, cut), out.data());
  const std::size_t rest =
      convert.convert_line(line.substr(front.consumed), out.data() + front.written);
  out.resize(front.written + rest);
  return out;
}

}  // namespace namari

#endif
