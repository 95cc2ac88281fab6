// Any bytes as a program's input: the line loop, fed in reads of any size
// and taking them converted or as read, and the library's whole-text
// functions must give what the plain model gives; in DOS text every output
// line ends in CR LF with no other CR or LF.  The first byte sets the size
// of the reads, the second how often the rest is repeated, so that lines
// longer than the line buffer come up too, and which program it is.  Each
// kernel this machine runs is put in use in turn; one that differs is
// named on standard error before the abort.
#include <namari/namari.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/implementation.h"
#include "tests/feed.h"
#include "tests/model.h"

namespace {

bool lines_well_ended(std::string_view out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool line_end = out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n';
    if (line_end) {
      ++i;
    } else if (out[i] == '\r' || out[i] == '\n') {
      return false;
    }
  }
  return out.empty() || out.ends_with("\r\n");
}

std::string whole_text(namari::encoding program, std::string_view input) {
  std::vector<char> out(NAMARI_FILTER_BOUND(input.size()));
  const auto filter = program == namari::encoding::sjis ? namari_filter_sjis : namari_filter_utf8;
  return {out.data(), filter(input.data(), input.size(), out.data())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace namari;
  if (size < 2) {
    return 0;
  }
  const encoding program = (data[1] & 0x10) != 0 ? encoding::utf8 : encoding::sjis;
  const text_rules& rules = text_rules_of(program);
  const std::size_t block = 1 + data[0] % rules.read_size;
  // Now and then, enough copies to pass the line buffer's size.
  const std::size_t copies = data[1] % 16 == 15 ? rules.line_size : 1 + data[1] % 4;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string input;
  for (std::size_t i = 0; i < copies && input.size() <= rules.line_size + rules.read_size; ++i) {
    input += text;
  }

  const std::string expected = model::program_output(program, input);
  for (const implementation* kernel : runnable_implementations()) {
    set_active_implementation(*kernel);
    if (feed(program, input, {block}).out != expected ||
        feed(program, input, {block}, taking::alternately_unconverted).out != expected ||
        whole_text(program, input) != expected) {
      std::fprintf(stderr, "fuzz_filter: the %.*s kernel differs from the model\n",
                   static_cast<int>(kernel->name.size()), kernel->name.data());
      std::abort();
    }
  }
  if (rules.dos && !lines_well_ended(expected)) {
    std::abort();
  }
  return 0;
}
