// Bytes shown as hexadecimal, for messages about text that is not ASCII.
#ifndef NAMARI_TESTS_HEX_H
#define NAMARI_TESTS_HEX_H

#include <string>
#include <string_view>

namespace namari {

inline std::string hex(std::string_view s) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string h;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    h += digits[b >> 4];
    h += digits[b & 15];
    h += ' ';
  }
  return h;
}

}  // namespace namari

#endif
