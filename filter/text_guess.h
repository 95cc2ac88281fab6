// Whether an input looks like the other program's text: Shift_JIS given to
// namari, UTF-8 given to namari-sjis.  The guess is made on the first
// 64 KiB of the input as they pass through the program, so that nothing is
// read ahead for it and no output waits for it.
#ifndef NAMARI_FILTER_TEXT_GUESS_H
#define NAMARI_FILTER_TEXT_GUESS_H

#include <cstddef>
#include <string_view>

#include "libnamari/text_rules.h"

namespace namari {

// How much of an input the guess is made on.
inline constexpr std::size_t GUESS_SIZE = 64 * 1024;

// How many double-byte kana or kanji make a text Japanese: a few stray
// bytes of Latin-1 text, which may happen to be Shift_JIS or UTF-8 too,
// make none or too few.
inline constexpr std::size_t JAPANESE_ENOUGH = 8;

class text_guess {
 public:
  explicit text_guess(encoding program) : program_(program) {}

  // Looks at the next bytes of the input, as far as the first GUESS_SIZE
  // bytes go.
  void see(std::string_view bytes);

  // Whether the first GUESS_SIZE bytes have been seen: the guess stands.
  bool settled() const { return seen_ >= GUESS_SIZE; }

  // Whether what was seen looks like the other program's text.  For
  // namari: no valid UTF-8 text, but valid Shift_JIS with enough kana or
  // kanji.  For namari-sjis: valid UTF-8 with enough kana or kanji.  A
  // character cut off by the end of what was seen counts for nothing.
  bool other_text() const;

 private:
  // Each guess's own pass over the bytes, a character at a time where a
  // whole one lies ahead, and the step it takes a byte at a time, for a
  // character cut off by the end of the bytes.
  void see_utf8(std::string_view bytes);
  void see_sjis(std::string_view bytes);
  void step_utf8(unsigned char byte);
  void step_sjis(unsigned char byte);

  encoding program_;
  std::size_t seen_ = 0;

  // UTF-8: the continuation bytes still needed, the range the next one
  // must lie in (no overlong form, surrogate or code beyond U+10FFFF), the
  // code so far.
  bool utf8_valid_ = true;
  int utf8_needed_ = 0;
  unsigned char utf8_low_ = 0x80;
  unsigned char utf8_high_ = 0xBF;
  char32_t utf8_code_ = 0;
  std::size_t utf8_japanese_ = 0;

  // Shift_JIS: the lead byte waiting for its second byte, or 0.
  bool sjis_valid_ = true;
  unsigned char sjis_lead_ = 0;
  std::size_t sjis_japanese_ = 0;
};

}  // namespace namari

#endif
