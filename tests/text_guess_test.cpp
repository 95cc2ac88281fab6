// The guess of the other program's text, against a plain model of it that
// takes one byte at a time, on texts of both encodings with faults put in,
// given to the guess in blocks of every size.
#include "filter/text_guess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace namari {
namespace {

// The rules as plainly as they are said: the first GUESS_SIZE bytes, valid
// UTF-8 (a character cut off by their end counts for nothing) and its kana
// and kanji; valid Shift_JIS and its kana and the kanji of lead bytes 0x88
// to 0x9F.
struct model_guess {
  bool utf8_valid = true;
  std::size_t utf8_japanese = 0;
  bool sjis_valid = true;
  std::size_t sjis_japanese = 0;

  explicit model_guess(std::string_view text) {
    text = text.substr(0, GUESS_SIZE);
    for (std::size_t i = 0; i < text.size() && utf8_valid;) {
      const auto b = static_cast<unsigned char>(text[i]);
      const std::size_t width = b < 0x80                 ? 1
                                : b >= 0xC2 && b <= 0xDF ? 2
                                : b >= 0xE0 && b <= 0xEF ? 3
                                : b >= 0xF0 && b <= 0xF4 ? 4
                                                         : 0;
      if (width == 0) {
        utf8_valid = false;
        break;
      }
      char32_t code = width == 1 ? b : b & (0x7F >> width);
      std::size_t k = 1;
      for (; k < width && i + k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        utf8_valid = utf8_valid && (c & 0xC0) == 0x80;
        code = code << 6 | (c & 0x3F);
      }
      if (k < width) {
        break;  // cut off by the end
      }
      const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      utf8_valid = utf8_valid && code >= least[width] && code <= 0x10FFFF &&
                   !(code >= 0xD800 && code <= 0xDFFF);
      utf8_japanese +=
          utf8_valid && ((code >= 0x3041 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x4DBF) ||
                         (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF));
      i += width;
    }
    for (std::size_t i = 0; i < text.size() && sjis_valid;) {
      const auto b = static_cast<unsigned char>(text[i]);
      if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
        if (i + 1 == text.size()) {
          break;  // cut off by the end
        }
        const auto c = static_cast<unsigned char>(text[i + 1]);
        sjis_valid = c >= 0x40 && c != 0x7F && c <= 0xFC;
        const unsigned code = b << 8 | c;
        sjis_japanese += sjis_valid &&
                         ((code >= 0x829F && code <= 0x82F1) ||
                          (code >= 0x8340 && code <= 0x8396) || (code >= 0x889F && code <= 0x9FFC));
        i += 2;
      } else {
        sjis_valid = !(b == 0x80 || b == 0xA0 || b > 0xFC);
        i += 1;
      }
    }
  }

  bool other_text(encoding program) const {
    if (program == encoding::sjis) {
      return utf8_valid && utf8_japanese >= JAPANESE_ENOUGH;
    }
    return !utf8_valid && sjis_valid && sjis_japanese >= JAPANESE_ENOUGH;
  }
};

// Text mostly of one kind, ASCII between, with a fault in about one piece
// in `faults` (none when 0).
std::string random_guess_text(std::mt19937& rng, std::size_t size, std::uint32_t faults) {
  const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  static constexpr std::string_view pieces[] = {
      "\xE3\x81\xA7\xE3\x81\x99",  // です in UTF-8
      "\xE6\xBC\xA2\xE5\xAD\x97",  // 漢字 in UTF-8
      "\xF0\x9F\x98\x80",          // an emoji
      "\xC3\xA9",                  // é
      "\x82\xC5\x82\xB7",          // です in Shift_JIS
      "\x8A\xBF\x8E\x9A",          // 漢字 in Shift_JIS
      "\xB1\xB2",                  // half-width katakana
      "\xE9",                      // é in Latin-1
      "hello, ",
      "\n",
  };
  const std::uint32_t kind = below(3);  // mostly UTF-8, mostly Shift_JIS, or any
  std::string text;
  while (text.size() < size) {
    std::uint32_t piece = below(10);
    const bool fault = faults != 0 && below(faults) == 0;
    if (kind == 0 && piece >= 4 && piece <= 7 && !fault) {
      piece = below(4);
    } else if (kind == 1 && piece <= 3 && !fault) {
      piece = 4 + below(3);
    }
    text += pieces[piece];
    if (faults != 0 && below(faults) == 0) {
      text += static_cast<char>(below(256));  // any byte
    }
  }
  return text;
}

TEST(TextGuess, AgreesWithTheModelWhateverTheBlocks) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 600; ++round) {
    const std::size_t sizes[] = {0, 1, 7, 40, 300, 5000, GUESS_SIZE + 100};
    const std::uint32_t faults[] = {0, 20, 3000};
    const std::string text =
        random_guess_text(rng, sizes[round % std::size(sizes)], faults[round / 7 % 3]);
    const model_guess model(text);
    for (const encoding program : {encoding::utf8, encoding::sjis}) {
      text_guess guess(program);
      // Blocks of one byte to many, as reads may give them.
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t block = 1 + rng() % (round % 2 == 0 ? 9 : 70000);
        guess.see(std::string_view(text).substr(at, block));
        at += block;
      }
      EXPECT_EQ(guess.other_text(), model.other_text(program))
          << "round " << round << ", " << (program == encoding::utf8 ? "namari" : "namari-sjis")
          << ", " << text.size() << " bytes";
      EXPECT_EQ(guess.settled(), text.size() >= GUESS_SIZE);
    }
  }
}

}  // namespace
}  // namespace namari
