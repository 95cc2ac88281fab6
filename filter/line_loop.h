// The line loop: splits the text input into lines, converts each and
// writes it with CR LF, in fixed buffers whatever the length of a line.
#ifndef NAMARI_FILTER_LINE_LOOP_H
#define NAMARI_FILTER_LINE_LOOP_H

#include <cstddef>
#include <string_view>

#include "convert/convert.h"
#include "filter/line_output.h"
#include "filter/text_input.h"

namespace namari {

inline constexpr std::size_t LINE_BUFFER_SIZE = 15000;

enum class filter_status { done, read_error, write_error };

struct filter_result {
  filter_status status;
  int error;  // the system's reason, when status is not done
};

class line_filter {
 public:
  // Lines are converted by `convert`: one encoding's converter.
  explicit line_filter(const line_converter& convert) : convert_(convert) {}

  // Runs until the input ends or fails, or a write fails.  On a failed read
  // the pending line is still converted and everything is written out.
  filter_result run(text_input& in, line_output& out);

 private:
  bool finish_line(line_output& out, std::string_view rest);
  bool make_room(line_output& out);

  const line_converter& convert_;
  // The pending line is line_[start_, end_); started_ when its front has
  // been written already.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  char line_[LINE_BUFFER_SIZE];
  char converted_[DIALECT_MAX_GROWTH * LINE_BUFFER_SIZE + 2];  // and CR LF
};

}  // namespace namari

#endif
