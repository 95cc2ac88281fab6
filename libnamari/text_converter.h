// A converter together with the vocabulary it converts by: the built-in
// vocabulary's compiled functions, or a vocabulary read at run time.  The
// line loop and the whole-text functions take either.
#ifndef NAMARI_LIBNAMARI_TEXT_CONVERTER_H
#define NAMARI_LIBNAMARI_TEXT_CONVERTER_H

#include <cstddef>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/runtime_vocabulary.h"

namespace namari {

class text_converter {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): the built-in one stands for itself
  text_converter(const line_converter& compiled) : compiled_(&compiled) {}
  explicit text_converter(const runtime_vocabulary& v) : runtime_(&v) {}

  // Output buffers hold this many times their input.
  std::size_t growth() const {
    return compiled_ != nullptr ? DIALECT_MAX_GROWTH : runtime_->growth;
  }

  std::size_t convert_line(std::string_view line, char* out) const {
    return compiled_ != nullptr ? compiled_->convert_line(line, out)
                                : namari::convert_line(*runtime_, line, out);
  }
  convert_progress convert_settled(std::string_view front, char* out) const {
    return compiled_ != nullptr ? compiled_->convert_settled(front, out)
                                : namari::convert_settled(*runtime_, front, out);
  }
  std::size_t convert_dos_lines(std::string_view lines, char* out) const {
    return compiled_ != nullptr ? compiled_->convert_dos_lines(lines, out)
                                : namari::convert_dos_lines(*runtime_, lines, out);
  }
  std::size_t convert_unix_lines(std::string_view lines, char* out) const {
    return compiled_ != nullptr ? compiled_->convert_unix_lines(lines, out)
                                : namari::convert_unix_lines(*runtime_, lines, out);
  }

 private:
  const line_converter* compiled_ = nullptr;
  const runtime_vocabulary* runtime_ = nullptr;
};

}  // namespace namari

#endif
