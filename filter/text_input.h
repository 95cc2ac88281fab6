// Standard input read as text: every CR is removed wherever it stands and
// the first SUB (Ctrl-Z) ends the input.  Nothing else is translated.
#ifndef NAMARI_FILTER_TEXT_INPUT_H
#define NAMARI_FILTER_TEXT_INPUT_H

#include <cstddef>

#include "filter/io.h"

namespace namari {

// The most bytes taken from the source in one read.
inline constexpr std::size_t READ_SIZE = 512;

class text_input {
 public:
  explicit text_input(byte_source& source) : source_(source) {}

  // Reads one block of at most n (and at most READ_SIZE) bytes into buf and
  // returns how many text bytes it stored: more than 0; 0 once the input
  // has ended; -1 when a read failed, with the reason in error().
  std::ptrdiff_t read(char* buf, std::size_t n);

  int error() const { return source_.error(); }

 private:
  byte_source& source_;
  bool ended_ = false;  // a SUB was seen: the source is not read again
};

}  // namespace namari

#endif
