// Vocabularies and texts made at random from a few characters, so that
// keys overlap, share prefixes, are prefixes of one another and are cut
// off by line ends.  Among the characters: one-, two-, three- and
// four-byte ones, a Shift_JIS character whose second byte is '\' and '\'
// itself, so that a key may seem to start inside a character.  With wide
// keys, the keys are made of kana and kanji alone, as a runtime index
// takes them, and the replacements are at most 32 bytes.
#ifndef NAMARI_TESTS_RANDOM_VOCABULARY_H
#define NAMARI_TESTS_RANDOM_VOCABULARY_H

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/text_rules.h"
#include "libnamari/vocabulary.h"
#include "tests/random_text.h"

namespace namari {

class random_vocabulary {
 public:
  random_vocabulary(std::uint32_t seed, encoding e, bool wide_keys = false)
      : text_(seed, e), utf8_(e == encoding::utf8), wide_keys_(wide_keys) {}

  // Keys of 1 to 4 characters (wide: 1 to 6), replacements of 0 to 5 and
  // now and then a long one (wide: of 8).
  void make(std::size_t keys) {
    std::set<std::string> seen;
    keys_.clear();
    replacements_.clear();
    while (keys_.size() < keys) {
      std::string key =
          wide_keys_ ? wide_characters(1 + text_.below(6)) : characters(1 + text_.below(4));
      if (seen.insert(key).second) {
        keys_.push_back(key);
        const std::size_t longest = wide_keys_ ? 8 : 60;
        replacements_.push_back(text_.below(20) == 0 ? characters(longest)
                                                     : characters(text_.below(6)));
      }
    }
    entries_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      entries_.push_back({keys_[i], replacements_[i]});
    }
  }

  const std::vector<vocabulary_entry>& entries() const { return entries_; }

  // The vocabulary as a file, in the order made.
  std::string file() const {
    std::string f;
    for (const vocabulary_entry& e : entries_) {
      f.append(e.key).append("\t").append(e.replacement).append("\n");
    }
    return f;
  }

  // A line of pieces: keys, keys cut short, the alphabet's characters and
  // bytes that start no character.
  std::string line(std::size_t pieces) {
    std::string s;
    for (std::size_t i = 0; i < pieces; ++i) {
      switch (text_.below(6)) {
        case 0:
        case 1:
          s += keys_[text_.below(keys_.size())];
          break;
        case 2: {
          const std::string& k = keys_[text_.below(keys_.size())];
          s += k.substr(0, text_.below(k.size() + 1));  // perhaps inside a character
          break;
        }
        case 3:
          s += text_.stray();
          break;
        default:
          s += characters(1);
      }
    }
    return s;
  }

  // Lines of such pieces with LF, CR LF and lone CRs.
  std::string text(std::size_t lines) {
    std::string s;
    for (std::size_t i = 0; i < lines; ++i) {
      s += line(text_.below(12));
      if (text_.below(10) == 0) {
        s += '\r';
      }
      s += text_.below(3) == 0 ? "\r\n" : "\n";
    }
    return s + line(text_.below(4));
  }

  std::size_t below(std::size_t n) { return text_.below(n); }

 private:
  std::string characters(std::size_t n) {
    // あ い ア 漢 a ｱ ソ \ and, in UTF-8, 😀.
    static constexpr std::string_view utf8[] = {"あ", "い", "ア", "漢", "a", "ｱ", "ソ", "\\", "😀"};
    static constexpr std::string_view sjis[] = {"\x82\xA0", "\x82\xA2", "\x83\x41", "\x8A\xBF",
                                                "a",        "\xB1",     "\x83\x5C", "\\"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      s += utf8_ ? text_.pick(utf8) : text_.pick(sjis);
    }
    return s;
  }

  std::string wide_characters(std::size_t n) {
    // あ い ア 漢 ソ
    static constexpr std::string_view utf8[] = {"あ", "い", "ア", "漢", "ソ"};
    static constexpr std::string_view sjis[] = {"\x82\xA0", "\x82\xA2", "\x83\x41", "\x8A\xBF",
                                                "\x83\x5C"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      s += utf8_ ? text_.pick(utf8) : text_.pick(sjis);
    }
    return s;
  }

  random_text text_;
  bool utf8_;
  bool wide_keys_;
  std::vector<std::string> keys_;
  std::vector<std::string> replacements_;
  std::vector<vocabulary_entry> entries_;
};

}  // namespace namari

#endif
