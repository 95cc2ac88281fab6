// The converter and the whole filter against the plain model, on text made
// at random from a fixed seed.
#include "tests/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "filter/line_loop.h"
#include "tests/memory_io.h"
#include "tests/process.h"
#include "tests/random_text.h"

namespace namari {
namespace {

std::string hex(std::string_view s) {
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

std::string convert(std::string_view line) {
  std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
  out.resize(convert_line(line, out.data()));
  return out;
}

// Converts the front as far as it is settled, then the rest as a whole line.
std::string convert_in_two(std::string_view line, std::size_t cut) {
  std::string out(DIALECT_MAX_GROWTH * line.size(), '\0');
  const convert_progress front = convert_settled(line.substr(0, cut), out.data());
  const std::size_t rest = convert_line(line.substr(front.consumed), out.data() + front.written);
  out.resize(front.written + rest);
  return out;
}

TEST(Model, ConverterAgreesOnRandomLines) {
  random_text text(20261213);
  for (int i = 0; i < 300000; ++i) {
    const std::string line = text.line(text.below(16));
    ASSERT_EQ(hex(convert(line)), hex(model::convert(line))) << "line " << hex(line);
  }
}

TEST(Model, ConverterAgreesWhenALineComesInTwo) {
  random_text text(7);
  for (int i = 0; i < 100000; ++i) {
    const std::string line = text.line(text.below(24));
    const std::size_t cut = text.below(line.size() + 1);
    ASSERT_EQ(hex(convert_in_two(line, cut)), hex(model::convert(line)))
        << "cut at " << cut << " of " << hex(line);
  }
}

// Streams with lines far longer than the line buffer, handed to the line
// loop in blocks of every size, so that the edge of the buffer falls at
// every offset of the text.
TEST(Model, LineLoopAgreesOnRandomStreams) {
  random_text text(42);
  static line_filter filter;
  for (int i = 0; i < 60; ++i) {
    std::string input = text.stream(1 + text.below(6), i % 3 == 0 ? 20000 : 300);
    if (i % 4 == 0) {
      input += '\x1a';  // and what follows it is never read
      input += text.line(5);
    }
    memory_source source(input, {1 + text.below(READ_SIZE), 1 + text.below(READ_SIZE)});
    memory_sink sink;
    text_input in(source);
    line_output out(sink, true);
    ASSERT_EQ(filter.run(in, out).status, filter_status::done);
    ASSERT_TRUE(sink.data == model::filter(input))
        << "stream " << i << " of " << input.size() << " bytes";
  }
}

TEST(Model, ProgramAgreesOnRandomStreams) {
  random_text text(1);
  for (int i = 0; i < 8; ++i) {
    const std::string input = text.stream(2 + text.below(40), 30000);
    const outcome r = run_on(input);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.out == model::filter(input))
        << "stream " << i << " of " << input.size() << " bytes";
  }
}

}  // namespace
}  // namespace namari
