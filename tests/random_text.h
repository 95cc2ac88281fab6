// Random Shift_JIS-ish text made of the pieces that matter to the
// converter: whole keys, keys cut short at a character boundary, lone lead
// bytes, NUL, half-width kana, ASCII and any byte at all.
#ifndef NAMARI_TESTS_RANDOM_TEXT_H
#define NAMARI_TESTS_RANDOM_TEXT_H

#include <cstdint>
#include <random>
#include <string>

#include "convert/dialect_table.h"

namespace namari {

class random_text {
 public:
  explicit random_text(std::uint32_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  // One piece of a line.
  std::string piece() {
    static constexpr unsigned char lone_leads[] = {0x80, 0x82, 0x9F, 0xE0, 0xFD, 0xFE, 0xFF};
    const std::string_view key = dialect_table[below(std::size(dialect_table) - 1)].key;
    switch (below(8)) {
      case 0:
      case 1:
        return std::string(key);
      case 2:  // keys are whole two-byte characters: cut at an even length
        return std::string(key.substr(0, 2 * below(key.size() / 2)));
      case 3:
        return std::string(1, static_cast<char>(lone_leads[below(std::size(lone_leads))]));
      case 4:
        return std::string(1, '\0');
      case 5:
        return std::string(1, static_cast<char>(0xA1 + below(0xDF - 0xA1 + 1)));
      case 6:
        return std::string(1, static_cast<char>(0x20 + below(0x7F - 0x20)));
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
  // nothing.  It holds no SUB, which would end it early.
  std::string stream(std::size_t lines, std::size_t longest) {
    std::string s;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t pieces = below(longest + 1);
      for (std::size_t j = 0; j < pieces; ++j) {
        const std::string p = piece();
        if (p != "\x1a") {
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
};

}  // namespace namari

#endif
