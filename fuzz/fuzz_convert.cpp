// Any bytes as a line: the converter must agree with the plain model, whole
// and when the line comes in two pieces as a long line does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "tests/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace namari;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string expected = model::convert(line);

  std::string whole(DIALECT_MAX_GROWTH * size, '\0');
  whole.resize(convert_line(line, whole.data()));
  if (whole != expected) {
    std::abort();
  }

  // The first byte picks where the line is cut.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  std::string two(DIALECT_MAX_GROWTH * size, '\0');
  const convert_progress front = convert_settled(line.substr(0, cut), two.data());
  if (front.consumed > cut) {
    std::abort();
  }
  const std::size_t rest = convert_line(line.substr(front.consumed), two.data() + front.written);
  two.resize(front.written + rest);
  if (two != expected) {
    std::abort();
  }
  return 0;
}
