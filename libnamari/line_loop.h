// The line loop: splits text into lines by a program's text rules,
// converts each and hands it on with its line end, in fixed buffers
// whatever the length of a line.  It does no I/O: its caller reads into
// space(), and writes out what take() and finish() give back.
#ifndef NAMARI_LIBNAMARI_LINE_LOOP_H
#define NAMARI_LIBNAMARI_LINE_LOOP_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "libnamari/text_converter.h"
#include "libnamari/text_rules.h"

namespace namari {

// The memory of a line loop, owned by whoever runs it: the text read, and
// its conversion, where every byte may double and a last line gain CR LF.
template <std::size_t N>
struct line_buffers {
  char line[N];
  char converted[DIALECT_MAX_GROWTH * N + 2];
};

// The converter of the program's encoding, by the implementation in use.
inline const line_converter& converter_of(encoding program) {
  const implementation& in_use = active_implementation();
  return is_sjis(program) ? in_use.sjis : in_use.utf8;
}

class line_loop {
 public:
  // The program's converter and text rules, over as much of `buffers` as
  // the rules' line size asks, at most all.
  template <std::size_t N>
  line_loop(encoding program, line_buffers<N>& buffers)
      : line_loop(converter_of(program), text_rules_of(program), buffers.line, buffers.converted) {}

  // Any converter, over a line buffer of the rules' line size at most and
  // a buffer for its output of the converter's growth times that, and 2
  // more bytes.
  line_loop(const text_converter& convert, const text_rules& rules, std::span<char> line,
            char* converted)
      : convert_(convert),
        rules_(rules),
        line_(line.first(std::min(line.size(), rules.line_size))),
        converted_(converted) {}

  // The output of the calls that follow goes to `converted` instead.
  void convert_into(char* converted) { converted_ = converted; }

  // Where the next bytes of input go: never empty, at most a read's size.
  std::span<char> space() {
    return {line_.data() + end_, std::min(rules_.read_size, line_.size() - end_)};
  }

  // Takes the n bytes just read into space() and returns the output they
  // complete, valid until the next call.
  std::string_view take(std::size_t n);

  // As take(), but the whole lines the n bytes complete are copied into
  // the output as they were read, to be converted elsewhere by
  // convert_lines(), which gives what take() would have.  Only where no
  // line ends and the pending line fills the buffer alone is the output
  // converted here: the front of the line, as take() converts it, and
  // `converted` is set.
  std::string_view take_unconverted(std::size_t n, bool& converted);

  // True once the text has ended before its input did (a SUB in DOS text):
  // nothing more is to be read.
  bool ended() const { return ended_; }

  // Ends the text and returns the output of the line still pending.
  std::string_view finish();

 private:
  std::size_t take_lines(std::size_t n, bool convert);
  std::size_t make_room(std::size_t written);

  text_converter convert_;
  const text_rules& rules_;
  std::span<char> line_;
  char* converted_;
  // The pending line is line_[start_, end_); started_ once its front has
  // been handed on.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

// The bytes of a read that are text by the rules: in DOS text, those
// before the first SUB, which ends it.
inline std::string_view text_of_read(const text_rules& rules, std::string_view read) {
  const void* sub = rules.dos ? std::memchr(read.data(), SUB, read.size()) : nullptr;
  if (sub != nullptr) {
    read.remove_suffix(
        static_cast<std::size_t>(read.data() + read.size() - static_cast<const char*>(sub)));
  }
  return read;
}

// Converts `lines`, whole lines that each end in LF, into `out` and
// returns the bytes written: each line with its line end as the rules say.
// `out` must hold DIALECT_MAX_GROWTH * lines.size() bytes.
std::size_t convert_lines(const text_converter& convert, const text_rules& rules,
                          std::string_view lines, char* out);

// Converts the text's last line, `rest`, which has no LF; `started` when
// its front was handed on already.  Returns the bytes written.
std::size_t convert_last_line(const text_converter& convert, const text_rules& rules,
                              std::string_view rest, bool started, char* out);

// Converts a whole text in memory that needs no input translation (Unix
// text, or DOS text without CR or SUB) in one pass, straight into `out`.
std::size_t convert_text(const text_converter& convert, const text_rules& rules,
                         std::string_view text, char* out);

// Converts a whole DOS text in memory as namari-sjis reads it: ended at its
// first SUB, its CRs removed on the way through the line loop unless it has
// none.  `out` holds the converter's growth times the text, and 2 bytes.
std::size_t filter_dos_text(const text_converter& convert, std::string_view text, char* out);

}  // namespace namari

#endif
