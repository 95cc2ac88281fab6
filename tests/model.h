// A second, deliberately plain account of what namari does, written from
// the rule rather than from the converter's search, to check the converter
// and the whole filter against.  It is slow and obvious on purpose and uses
// nothing of the converter but the table.
#ifndef NAMARI_TESTS_MODEL_H
#define NAMARI_TESTS_MODEL_H

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/sjis_vocabulary.h"
#include "libnamari/text_rules.h"
#include "libnamari/utf8_vocabulary.h"
#include "libnamari/vocabulary.h"

namespace namari::model {

struct character {
  unsigned code;
  std::size_t width;
  bool operator==(const character&) const = default;
};

// How a text splits into characters: the first `most` characters of s
// from byte `from` on.
using splitter = std::vector<character> (*)(std::string_view s, std::size_t from, std::size_t most);

// Shift_JIS: a lead byte (0x80-0x9F, 0xE0-0xFF) takes the byte after it, if
// there is one; the last byte of s stands alone.
inline std::vector<character> sjis_characters(std::string_view s, std::size_t from = 0,
                                              std::size_t most = std::string_view::npos) {
  std::vector<character> chars;
  for (std::size_t i = from; i < s.size() && chars.size() < most;) {
    const unsigned b = static_cast<unsigned char>(s[i]);
    const bool lead = (0x80 <= b && b <= 0x9F) || 0xE0 <= b;
    if (!lead) {
      chars.push_back({b, 1});
    } else if (i + 1 == s.size()) {
      chars.push_back({b * 256, 1});
    } else {
      chars.push_back({b * 256 + static_cast<unsigned char>(s[i + 1]), 2});
    }
    i += chars.back().width;
  }
  return chars;
}

// The bytes of code point u in UTF-8's shortest form.
inline std::string utf8_encode(unsigned u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | u >> 6);
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | u >> 12);
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | u >> 18);
    s += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// UTF-8: the length comes from the first byte's leading ones; the bytes
// are one character when the code point they spell is a real one (no
// surrogate, none above U+10FFFF) whose shortest form they are.  Any other
// byte is a character of its own, with a code above every code point.
inline std::vector<character> utf8_characters(std::string_view s, std::size_t from = 0,
                                              std::size_t most = std::string_view::npos) {
  std::vector<character> chars;
  for (std::size_t i = from; i < s.size() && chars.size() < most;) {
    const unsigned b = static_cast<unsigned char>(s[i]);
    std::size_t width = 1;
    while (width < 5 && (b << width & 0x80)) {
      ++width;
    }
    unsigned u = b & (0x7F >> width);
    bool valid = width != 1 && width <= 4 && i + width <= s.size();
    if (width == 1 && b < 0x80) {
      chars.push_back({b, 1});
      ++i;
      continue;
    }
    for (std::size_t j = 1; valid && j < width; ++j) {
      const unsigned next = static_cast<unsigned char>(s[i + j]);
      valid = (next & 0xC0) == 0x80;
      u = u << 6 | (next & 0x3F);
    }
    valid = valid && !(0xD800 <= u && u <= 0xDFFF) && u <= 0x10FFFF &&
            utf8_encode(u) == s.substr(i, width);
    if (valid) {
      chars.push_back({u, width});
      i += width;
    } else {
      chars.push_back({0x110000 + b, 1});
      ++i;
    }
  }
  return chars;
}

inline bool starts_with(const std::vector<character>& s, const std::vector<character>& prefix) {
  return prefix.size() <= s.size() && std::equal(prefix.begin(), prefix.end(), s.begin());
}

// At each position: the longest key that starts there is replaced; failing
// that, if the rest of the line is the start of a longer key, the rest is
// copied and the line ends; failing that, one character is copied.
class converter {
 public:
  converter(std::span<const vocabulary_entry> table, splitter characters)
      : table_(table), characters_(characters) {
    for (std::size_t r = 0; r < table.size() && !table[r].key.empty(); ++r) {
      keys_.push_back(characters(table[r].key, 0, std::string_view::npos));
      longest_ = std::max(longest_, keys_.back().size());
    }
  }

  std::string convert(std::string_view line) const {
    std::string out;
    std::size_t p = 0;
    while (p < line.size()) {
      // One character more than the longest key tells whether the rest is
      // shorter than a key.
      const std::vector<character> rest = characters_(line, p, longest_ + 1);
      std::size_t best = keys_.size();
      bool cut_off = false;
      for (std::size_t r = 0; r < keys_.size(); ++r) {
        if (starts_with(rest, keys_[r]) &&
            (best == keys_.size() || table_[r].key.size() > table_[best].key.size())) {
          best = r;
        }
        cut_off = cut_off || (rest.size() < keys_[r].size() && starts_with(keys_[r], rest));
      }
      if (best != keys_.size()) {
        out += table_[best].replacement;
        p += table_[best].key.size();
      } else if (cut_off) {
        out += line.substr(p);
        p = line.size();
      } else {
        out += line.substr(p, rest.front().width);
        p += rest.front().width;
      }
    }
    return out;
  }

 private:
  std::span<const vocabulary_entry> table_;
  splitter characters_;
  std::vector<std::vector<character>> keys_;
  std::size_t longest_ = 0;
};

inline std::string convert(std::string_view line) {
  static const converter vocabulary(sjis_vocabulary, sjis_characters);
  return vocabulary.convert(line);
}

inline std::string convert_utf8(std::string_view line) {
  static const converter vocabulary(utf8_vocabulary, utf8_characters);
  return vocabulary.convert(line);
}

// The model over any vocabulary: its entries (a terminator among them ends
// them) in the character rules of the encoding.
inline converter converter_of(encoding e, std::span<const vocabulary_entry> entries) {
  return {entries, e == encoding::sjis ? splitter{sjis_characters} : splitter{utf8_characters}};
}

// namari-sjis's whole output: CRs removed, the input ended at the first SUB,
// lines split at LF, a last line without LF kept, each line converted by
// `line_convert` and ended with CR LF.
template <class Convert = std::string (*)(std::string_view)>
std::string filter_dos(std::string_view input, Convert line_convert = convert) {
  std::string text;
  for (const char c : input.substr(0, input.find('\x1a'))) {
    if (c != '\r') {
      text += c;
    }
  }
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    out += line_convert(std::string_view(text).substr(start, end - start));
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

// namari's: lines split at LF, a CR right before it part of the line
// end, each line end written as it was read, a last line without LF
// converted and left without one; no other byte is special.
template <class Convert = std::string (*)(std::string_view)>
std::string filter_unix(std::string_view input, Convert line_convert = convert_utf8) {
  std::string out;
  std::size_t start = 0;
  while (start < input.size()) {
    const std::size_t lf = input.find('\n', start);
    if (lf == std::string_view::npos) {
      out += line_convert(input.substr(start));
      break;
    }
    const bool cr = lf > start && input[lf - 1] == '\r';
    out += line_convert(input.substr(start, lf - start - (cr ? 1 : 0)));
    out += cr ? "\r\n" : "\n";
    start = lf + 1;
  }
  return out;
}

// What the program of that encoding writes for `input`.
inline std::string program_output(encoding program, std::string_view input) {
  return program == encoding::sjis ? filter_dos(input, convert) : filter_unix(input, convert_utf8);
}

// The same over a vocabulary of the program's encoding.
inline std::string program_output(encoding program, const converter& vocabulary,
                                  std::string_view input) {
  const auto line = [&vocabulary](std::string_view l) { return vocabulary.convert(l); };
  return program == encoding::sjis ? filter_dos(input, line) : filter_unix(input, line);
}

}  // namespace namari::model

#endif
