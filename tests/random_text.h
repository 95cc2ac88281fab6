// Random text made of the pieces that matter to the converter: whole keys,
// keys cut short at a character boundary, bytes that start no character of
// their own (lone lead bytes; invalid UTF-8), NUL, half-width kana, ASCII and
// any byte at all; in UTF-8, characters beyond code page 932 (emoji) too.
#ifndef NAMARI_TESTS_RANDOM_TEXT_H
#define NAMARI_TESTS_RANDOM_TEXT_H

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "libnamari/sjis_vocabulary.h"
#include "libnamari/text_rules.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/model.h"

namespace namari {

class random_text {
 public:
  explicit random_text(std::uint32_t seed, encoding e = encoding::sjis)
      : rng_(seed), utf8_(e == encoding::utf8) {}

  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  template <std::size_t N>
  std::string_view pick(const std::string_view (&from)[N]) {
    return from[below(N)];
  }

  // A key of the vocabulary.
  std::string_view key() {
    const auto& table = utf8_ ? utf8_vocabulary : sjis_vocabulary;
    return table[below(std::size(table) - 1)].key;
  }

  // A key cut after a random number of its characters, fewer than all.
  std::string cut_key() {
    const std::string_view k = key();
    const auto chars = utf8_ ? model::utf8_characters(k) : model::sjis_characters(k);
    std::size_t size = 0;
    for (std::size_t i = below(chars.size()); i > 0; --i) {
      size += chars[i - 1].width;
    }
    return std::string(k.substr(0, size));
  }

  // Bytes that start no character of their own.
  std::string_view stray() {
    static constexpr std::string_view lone_leads[] = {"\x80", "\x82", "\x9F", "\xE0",
                                                      "\xFD", "\xFE", "\xFF"};
    static constexpr std::string_view invalid_utf8[] = {
        "\x80",
        "\xBF",
        "\xC0\xAF",
        "\xC1",  // stray, overlong
        "\xE0\x80\xAF",
        "\xED\xA0\x80",
        "\xF5",
        "\xFF",  // overlong, surrogate
        "\xF0\x80\x80\x80",
        "\xF4\x90\x80\x80",
        "\xE3\x81",
        "\xE3",  // above U+10FFFF, cut
        "\xF0\x9F\x98",
        "\xC2",
        "\xE3\x81\xE3",
    };
    return utf8_ ? pick(invalid_utf8) : pick(lone_leads);
  }

  std::string half_width_kana() {
    const unsigned k = 0xA1 + static_cast<unsigned>(below(0xDF - 0xA1 + 1));
    return utf8_ ? model::utf8_encode(0xFF61 + k - 0xA1) : std::string(1, static_cast<char>(k));
  }

  // One piece of a line.
  std::string piece() {
    switch (below(9)) {
      case 0:
      case 1:
        return std::string(key());
      case 2:
        return cut_key();
      case 3:
        return std::string(stray());
      case 4:
        return std::string(1, '\0');
      case 5:
        return half_width_kana();
      case 6:
        return std::string(1, static_cast<char>(0x20 + below(0x7F - 0x20)));
      case 7:  // an emoji in UTF-8; in Shift_JIS any two bytes
        return utf8_ ? model::utf8_encode(0x1F600 + static_cast<unsigned>(below(80)))
                     : std::string{static_cast<char>(below(256)), static_cast<char>(below(256))};
      default:
        return std::string(1, static_cast<char>(below(256)));
    }
  }

  std::string line(std::size_t pieces) {
    std::string s;
    for (std::size_t i = 0; i < pieces; ++i) {
      s += piece();
    }
    return s;
  }

  // A stream for the whole filter: lines of up to `longest` pieces, with
  // CRs among the pieces, ended by LF or CR LF, the last one perhaps by
  // nothing.  In Shift_JIS it holds no SUB, whose first would end it early.
  std::string stream(std::size_t lines, std::size_t longest) {
    std::string s;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t pieces = below(longest + 1);
      for (std::size_t j = 0; j < pieces; ++j) {
        const std::string p = piece();
        if (utf8_ || p.find('\x1a') == std::string::npos) {
          s += p;
        }
        if (below(40) == 0) {
          s += '\r';
        }
      }
      if (i + 1 < lines || below(2) == 0) {
        s += below(3) == 0 ? "\r\n" : "\n";
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
  bool utf8_;
};

}  // namespace namari

#endif
