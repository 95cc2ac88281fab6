// A converter together with the vocabulary it converts by: the built-in
// vocabulary's compiled functions, or a vocabulary read at run time, by
// its index or its trie, with or without marks around each replacement.  The line loop and the
// whole-text functions take any of them.
#ifndef NAMARI_LIBNAMARI_TEXT_CONVERTER_H
#define NAMARI_LIBNAMARI_TEXT_CONVERTER_H

#include <cstddef>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "libnamari/runtime_vocabulary.h"

namespace namari {

class text_converter {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): the built-in one stands for itself
  text_converter(const line_converter& compiled) : compiled_(&compiled) {}
  // By the vocabulary's index where it has one, else by its trie.
  explicit text_converter(const runtime_vocabulary& v) : runtime_(&v), growth_(v.growth) {
#ifdef NAMARI_RUNTIME_INDEX
    if (v.index.made) {
      indexed_ = is_sjis(v.chars) ? &in_use().indexed_sjis : &in_use().indexed_utf8;
    }
#endif
  }
  // By the trie, which marks.  The marks must outlive the converter.
  text_converter(const runtime_vocabulary& v, const replacement_marks& marks)
      : runtime_(&v), marks_(&marks), growth_(marked_growth(v, marks)) {}

  // Output buffers hold this many times their input.
  std::size_t growth() const {
    return growth_;
  }

  std::size_t convert_line(std::string_view line, char* out) const {
    if (compiled_ != nullptr) {
      return compiled_->convert_line(line, out);
    }
#ifdef NAMARI_RUNTIME_INDEX
    if (indexed_ != nullptr) {
      return indexed_->convert_line(runtime_->index, line, out);
    }
#endif
    return namari::convert_line(*runtime_, line, out, nullptr, marks_);
  }
  convert_progress convert_settled(std::string_view front, char* out) const {
    if (compiled_ != nullptr) {
      return compiled_->convert_settled(front, out);
    }
#ifdef NAMARI_RUNTIME_INDEX
    if (indexed_ != nullptr) {
      return indexed_->convert_settled(runtime_->index, front, out);
    }
#endif
    return namari::convert_settled(*runtime_, front, out, marks_);
  }
  std::size_t convert_dos_lines(std::string_view lines, char* out) const {
    if (compiled_ != nullptr) {
      return compiled_->convert_dos_lines(lines, out);
    }
#ifdef NAMARI_RUNTIME_INDEX
    if (indexed_ != nullptr) {
      return indexed_->convert_dos_lines(runtime_->index, lines, out);
    }
#endif
    return namari::convert_dos_lines(*runtime_, lines, out, nullptr, marks_);
  }
  std::size_t convert_unix_lines(std::string_view lines, char* out) const {
    if (compiled_ != nullptr) {
      return compiled_->convert_unix_lines(lines, out);
    }
#ifdef NAMARI_RUNTIME_INDEX
    if (indexed_ != nullptr) {
      return indexed_->convert_unix_lines(runtime_->index, lines, out);
    }
#endif
    return namari::convert_unix_lines(*runtime_, lines, out, nullptr, marks_);
  }

 private:
  const line_converter* compiled_ = nullptr;
  const runtime_vocabulary* runtime_ = nullptr;
  const replacement_marks* marks_ = nullptr;
#ifdef NAMARI_RUNTIME_INDEX
  const indexed_converter* indexed_ = nullptr;  // the kernel in use's, over runtime_->index
#endif
  std::size_t growth_ = DIALECT_MAX_GROWTH;
};

}  // namespace namari

#endif
