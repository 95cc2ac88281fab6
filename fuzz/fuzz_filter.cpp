// Any bytes as standard input: the line loop must give what the plain model
// gives, every output line ending in CR LF with no other CR or LF.  The
// first byte sets the size of the reads, the second how often the rest is
// repeated, so that lines longer than the line buffer come up too, and
// which encoding it is read in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filter/line_loop.h"
#include "tests/memory_io.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace namari;
  if (size < 2) {
    return 0;
  }
  const std::size_t block = 1 + data[0] % READ_SIZE;
  // Now and then, enough copies to pass the line buffer's size.
  const std::size_t copies = data[1] % 16 == 15 ? LINE_BUFFER_SIZE : 1 + data[1] % 4;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string input;
  for (std::size_t i = 0; i < copies && input.size() <= LINE_BUFFER_SIZE + READ_SIZE; ++i) {
    input += text;
  }

  const bool utf8 = (data[1] & 0x10) != 0;
  static line_filter sjis_filter(sjis_lines);
  static line_filter utf8_filter(utf8_lines);
  line_filter& filter = utf8 ? utf8_filter : sjis_filter;
  memory_source source(input, {block});
  memory_sink sink;
  text_input in(source);
  line_output out(sink, data[0] & 1);
  if (filter.run(in, out).status != filter_status::done) {
    std::abort();
  }
  const std::string expected = model::filter(input, utf8 ? model::convert_utf8 : model::convert);
  if (sink.data != expected || !lines_well_ended(sink.data)) {
    std::abort();
  }
  return 0;
}
