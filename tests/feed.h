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

// Feeds `input` to the program's line loop in reads of the sizes in
// `blocks`, in turn (each at most what the loop asks for).
inline fed feed(encoding program, std::string_view input, const std::vector<std::size_t>& blocks) {
  // Too big for a thread's stack under the sanitizers; one for all calls.
  static const auto buffers = std::make_unique<line_buffers<UNIX_LINE_BUFFER_SIZE>>();
  line_loop loop(program, *buffers);
  fed r{"", 0};
  while (!input.empty() && !loop.ended()) {
    const std::span<char> space = loop.space();
    const std::size_t n = std::min({space.size(), input.size(), blocks[r.reads % blocks.size()]});
    std::memcpy(space.data(), input.data(), n);
    input.remove_prefix(n);
    ++r.reads;
    r.out += loop.take(n);
  }
  r.out += loop.finish();
  return r;
}

}  // namespace namari

#endif
