#include "filter/text_guess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "libnamari/utf8.h"

namespace namari {
namespace {

// Kana and the CJK ideographs, as UTF-8 decodes them.
bool is_japanese(char32_t code) {
  return (code >= 0x3041 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x4DBF) ||
         (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF);
}

// Kana and the kanji of the first level and most of the second, whose
// lead bytes (0x82, 0x83, 0x88 to 0x9F) are control codes in Latin-1.  The
// rest of the second level and the extensions (lead bytes from 0xE0) share
// their bytes with Latin-1's accented letters and are not counted.
bool is_japanese_sjis(unsigned lead, unsigned second) {
  const unsigned code = lead << 8 | second;
  return (code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) ||
         (code >= 0x889F && code <= 0x9FFC);
}

// The first byte at or after `i` that is not ASCII, eight at a time; the
// end of `bytes` when there is none.
std::size_t past_ascii(std::string_view bytes, std::size_t i) {
  constexpr std::uint64_t HIGH = 0x8080808080808080u;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & HIGH) != 0) {
      break;
    }
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
    ++i;
  }
  return i;
}

}  // namespace

// The two guesses are taken in passes of their own, each only while it
// can still change what other_text() says.  namari's answer is no once the
// text is not Shift_JIS, which UTF-8 text shows within a few characters,
// so that pass comes first, and the UTF-8 one only while it may matter;
// namari-sjis asks of UTF-8 alone.
void text_guess::see(std::string_view bytes) {
  bytes = bytes.substr(0, GUESS_SIZE - std::min(seen_, GUESS_SIZE));
  seen_ += bytes.size();
  if (program_ == encoding::utf8) {
    if (sjis_valid_) {
      see_sjis(bytes);
    }
    if (!sjis_valid_) {
      return;
    }
  }
  if (utf8_valid_) {
    see_utf8(bytes);
  }
}

void text_guess::see_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && utf8_needed_ > 0 && utf8_valid_) {
    step_utf8(static_cast<unsigned char>(bytes[i++]));
  }
  while (utf8_valid_ && (i = past_ascii(bytes, i)) + utf8_chars::max_width <= bytes.size()) {
    const utf8_char c = utf8_char_code(bytes, i);
    utf8_valid_ = c.code < INVALID_BYTE;
    utf8_japanese_ += is_japanese(c.code);
    i += c.width;
  }
  while (i < bytes.size() && utf8_valid_) {
    step_utf8(static_cast<unsigned char>(bytes[i++]));
  }
}

void text_guess::see_sjis(std::string_view bytes) {
  std::size_t i = 0;
  if (sjis_lead_ != 0 && i < bytes.size()) {
    step_sjis(static_cast<unsigned char>(bytes[i++]));
  }
  while (sjis_valid_ && (i = past_ascii(bytes, i)) + 2 <= bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    step_sjis(byte);
    if (sjis_lead_ != 0) {
      step_sjis(static_cast<unsigned char>(bytes[i + 1]));
      i += 2;
    } else {
      i += 1;
    }
  }
  while (i < bytes.size() && sjis_valid_) {
    step_sjis(static_cast<unsigned char>(bytes[i++]));
  }
}

void text_guess::step_utf8(unsigned char byte) {
  if (utf8_needed_ > 0) {
    if (byte < utf8_low_ || byte > utf8_high_) {
      utf8_valid_ = false;
      return;
    }
    utf8_code_ = utf8_code_ << 6 | (byte & 0x3F);
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (--utf8_needed_ == 0 && is_japanese(utf8_code_)) {
      ++utf8_japanese_;
    }
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_needed_ = 1;
    utf8_code_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_needed_ = 2;
    utf8_code_ = byte & 0x0F;
    utf8_low_ = byte == 0xE0 ? 0xA0 : 0x80;
    utf8_high_ = byte == 0xED ? 0x9F : 0xBF;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_needed_ = 3;
    utf8_code_ = byte & 0x07;
    utf8_low_ = byte == 0xF0 ? 0x90 : 0x80;
    utf8_high_ = byte == 0xF4 ? 0x8F : 0xBF;
  } else if (byte >= 0x80) {
    utf8_valid_ = false;
  }
}

void text_guess::step_sjis(unsigned char byte) {
  if (sjis_lead_ != 0) {
    if (byte < 0x40 || byte == 0x7F || byte > 0xFC) {
      sjis_valid_ = false;
      return;
    }
    if (is_japanese_sjis(sjis_lead_, byte)) {
      ++sjis_japanese_;
    }
    sjis_lead_ = 0;
  } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
    sjis_lead_ = byte;
  } else if (byte == 0x80 || byte == 0xA0 || byte > 0xFC) {
    sjis_valid_ = false;  // single bytes: ASCII and the half-width katakana 0xA1 to 0xDF
  }
}

bool text_guess::other_text() const {
  if (program_ == encoding::sjis) {
    return utf8_valid_ && utf8_japanese_ >= JAPANESE_ENOUGH;
  }
  return !utf8_valid_ && sjis_valid_ && sjis_japanese_ >= JAPANESE_ENOUGH;
}

}  // namespace namari
