// The converter and the line loop against the plain model, in both
// encodings, on text made at random from a fixed seed.
#include "tests/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libnamari/convert.h"
#include "tests/converted.h"
#include "tests/feed.h"
#include "tests/hex.h"
#include "tests/kernels.h"
#include "tests/random_text.h"

namespace namari {
namespace {

struct encoding_under_test {
  const char* name;
  encoding chars;
  std::string (*model_convert)(std::string_view);
};

const encoding_under_test encodings[] = {
    {"Shift_JIS", encoding::sjis, model::convert},
    {"UTF-8", encoding::utf8, model::convert_utf8},
};

// Each kernel in turn on each input.
TEST(Model, ConverterAgreesOnRandomLines) {
  for (const encoding_under_test& e : encodings) {
    random_text text(20261213, e.chars);
    for (int i = 0; i < 200000; ++i) {
      const std::string line = text.line(text.below(16));
      const std::string expected = hex(e.model_convert(line));
      ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
        ASSERT_EQ(hex(converted(line, converter_of(kernel, e.chars))), expected)
            << kernel.name << ", " << e.name << " " << hex(line);
      }));
    }
  }
}

TEST(Model, ConverterAgreesWhenALineComesInTwo) {
  for (const encoding_under_test& e : encodings) {
    random_text text(7, e.chars);
    for (int i = 0; i < 100000; ++i) {
      const std::string line = text.line(text.below(24));
      const std::size_t cut = text.below(line.size() + 1);
      const std::string expected = hex(e.model_convert(line));
      ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
        ASSERT_EQ(hex(converted_in_two(line, cut, converter_of(kernel, e.chars))), expected)
            << kernel.name << ", " << e.name << ", cut at " << cut << " of " << hex(line);
      }));
    }
  }
}

// Streams with lines far longer than the line buffer, handed to the line
// loop in reads of every size, so that the edge of the buffer falls at
// every offset of the text.
TEST(Model, LineLoopAgreesOnRandomStreams) {
  for (const encoding_under_test& e : encodings) {
    random_text text(42, e.chars);
    const std::size_t read_size = text_rules_of(e.chars).read_size;
    for (int i = 0; i < 40; ++i) {
      std::string input = text.stream(1 + text.below(6), i % 3 == 0 ? 40000 : 300);
      if (i % 4 == 0) {
        input += '\x1a';  // in DOS text what follows is never read
        input += text.line(5);
      }
      const std::vector<std::size_t> reads = {1 + text.below(read_size), 1 + text.below(read_size)};
      const std::string expected = model::program_output(e.chars, input);
      ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
        ASSERT_TRUE(feed(e.chars, input, reads).out == expected)
            << kernel.name << ", " << e.name << " stream " << i << " of " << input.size()
            << " bytes";
      }));
    }
  }
}

}  // namespace
}  // namespace namari
