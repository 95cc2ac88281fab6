// Drives a line loop from memory as a program drives it from its input.
#ifndef NAMARI_TESTS_FEED_H
#define NAMARI_TESTS_FEED_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/line_loop.h"

namespace namari {

struct fed {
  std::string out;
  std::size_t reads;
};

// How a feed takes its reads: each by take(), or every other one by
// take_unconverted(), its lines converted afterwards by convert_lines(),
// as namari's second thread converts them.
enum class taking { converted, alternately_unconverted };

// Feeds `input` to the program's line loop in reads of the sizes in
// `blocks`, in turn (each at most what the loop asks for).
inline fed feed(encoding program, std::string_view input, const std::vector<std::size_t>& blocks,
                taking how = taking::converted) {
  // Too big for a thread's stack under the sanitizers; one for all calls.
  static const auto buffers = std::make_unique<line_buffers<UNIX_LINE_BUFFER_SIZE>>();
  static const auto later = std::make_unique<char[]>(sizeof buffers->converted);
  line_loop loop(program, *buffers);
  fed r{"", 0};
  while (!input.empty() && !loop.ended()) {
    const std::span<char> space = loop.space();
    const std::size_t n = std::min({space.size(), input.size(), blocks[r.reads % blocks.size()]});
    std::memcpy(space.data(), input.data(), n);
    input.remove_prefix(n);
    ++r.reads;
    bool converted = true;
    const std::string_view piece = how == taking::alternately_unconverted && r.reads % 2 == 0
                                       ? loop.take_unconverted(n, converted)
                                       : loop.take(n);
    if (converted) {
      r.out += piece;
    } else {
      r.out.append(later.get(), convert_lines(converter_of(program), text_rules_of(program), piece,
                                              later.get()));
    }
  }
  r.out += loop.finish();
  return r;
}

}  // namespace namari

#endif
