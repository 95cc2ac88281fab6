// A character as the converter sees it: a code to compare and the number
// of bytes it takes in the line.  The encodings' rules (sjis.h, utf8.h)
// say what the characters of a line are.
#ifndef NAMARI_LIBNAMARI_CHARACTER_H
#define NAMARI_LIBNAMARI_CHARACTER_H

#include <cstdint>

namespace namari {

template <class Code>
struct character {
  Code code;           // compared as an unsigned number
  std::uint8_t width;  // bytes the character takes in the line
};

}  // namespace namari

#endif
