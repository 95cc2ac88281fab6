#include "filter/text_guess.h"

#include <algorithm>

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

}  // namespace

void text_guess::see(std::string_view bytes) {
  bytes = bytes.substr(0, GUESS_SIZE - std::min(seen_, GUESS_SIZE));
  seen_ += bytes.size();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8_valid_) {
      see_utf8(byte);
    }
    if (sjis_valid_ && program_ == encoding::utf8) {
      see_sjis(byte);
    }
  }
}

void text_guess::see_utf8(unsigned char byte) {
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

void text_guess::see_sjis(unsigned char byte) {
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
