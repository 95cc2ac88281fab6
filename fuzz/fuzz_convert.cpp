// Any bytes as a line, in both encodings: the converter must agree with the
// plain model, whole and when the line comes in two pieces as a long line
// does, and so must its SSE2 path, which processors without AVX2 take.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/longest_match.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/converted.h"
#include "tests/model.h"

namespace {

template <class Index>
std::string by_sse2(std::string_view line) {
  std::string out(namari::DIALECT_MAX_GROWTH * line.size(), '\0');
  out.resize(namari::longest_match<Index, namari::simd_path::sse2>::convert_line(line, out.data()));
  return out;
}

using sjis_index = namari::vocabulary_index<namari::sjis_chars, namari::sjis_vocabulary>;
using utf8_index = namari::vocabulary_index<namari::utf8_chars, namari::utf8_vocabulary>;

void check(const namari::line_converter& convert, std::string (*sse2)(std::string_view),
           std::string (*model)(std::string_view), std::string_view line, std::size_t cut) {
  using namespace namari;
  const std::string expected = model(line);

  if (converted(line, convert) != expected || sse2(line) != expected) {
    std::abort();
  }

  std::string two(DIALECT_MAX_GROWTH * line.size(), '\0');
  const convert_progress front = convert.convert_settled(line.substr(0, cut), two.data());
  if (front.consumed > cut) {
    std::abort();
  }
  const std::size_t rest =
      convert.convert_line(line.substr(front.consumed), two.data() + front.written);
  two.resize(front.written + rest);
  if (two != expected) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // The first byte picks where the line is cut.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  check(namari::sjis_lines, by_sse2<sjis_index>, namari::model::convert, line, cut);
  check(namari::utf8_lines, by_sse2<utf8_index>, namari::model::convert_utf8, line, cut);
  return 0;
}
