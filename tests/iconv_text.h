// Text carried between code page 932 and UTF-8 by iconv(3), the road a
// user of namari takes with UTF-8 text.
#ifndef NAMARI_TESTS_ICONV_TEXT_H
#define NAMARI_TESTS_ICONV_TEXT_H

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace namari {

// Nothing when some byte or character does not convert.
inline std::optional<std::string> iconv_text(std::string_view in, const char* from,
                                             const char* to) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  std::string out(4 * in.size() + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &dst, &dst_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) {
    return std::nullopt;
  }
  out.resize(out.size() - dst_left);
  return out;
}

inline std::optional<std::string> sjis_to_utf8(std::string_view s) {
  return iconv_text(s, "CP932", "UTF-8");
}

inline std::optional<std::string> utf8_to_sjis(std::string_view s) {
  return iconv_text(s, "UTF-8", "CP932");
}

// Whether this system's iconv knows code page 932: a cross-built test run
// under an emulator with the cross compiler's C library has no converters.
inline bool have_cp932() {
  return sjis_to_utf8("\x82\xA0").has_value();
}

}  // namespace namari

#endif
