// Any bytes as a line, in both encodings, by each kernel this machine
// runs: the converter must agree with the plain model, whole and when the
// line comes in two pieces as a long line does.  A kernel that differs is
// named on standard error before the abort.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/implementation.h"
#include "tests/converted.h"
#include "tests/model.h"

namespace {

bool agrees(const namari::line_converter& convert, std::string (*model)(std::string_view),
            std::string_view line, std::size_t cut) {
  using namespace namari;
  const std::string expected = model(line);
  if (converted(line, convert) != expected) {
    return false;
  }
  std::string two(DIALECT_MAX_GROWTH * line.size(), '\0');
  const convert_progress front = convert.convert_settled(line.substr(0, cut), two.data());
  if (front.consumed > cut) {
    return false;
  }
  const std::size_t rest =
      convert.convert_line(line.substr(front.consumed), two.data() + front.written);
  two.resize(front.written + rest);
  return two == expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // The first byte picks where the line is cut.
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  for (const namari::implementation* kernel : namari::runnable_implementations()) {
    const bool sjis = agrees(kernel->sjis, namari::model::convert, line, cut);
    const bool utf8 = agrees(kernel->utf8, namari::model::convert_utf8, line, cut);
    if (!sjis || !utf8) {
      std::fprintf(stderr, "fuzz_convert: the %.*s kernel differs from the model in %s\n",
                   static_cast<int>(kernel->name.size()), kernel->name.data(),
                   sjis ? "UTF-8" : "Shift_JIS");
      std::abort();
    }
  }
  return 0;
}
