// The library's C and C++ interface against the converter it wraps.
#include <namari/namari.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "libnamari/convert.h"
#include "tests/converted.h"
#include "tests/examples.h"
#include "tests/hex.h"
#include "tests/kernels.h"
#include "tests/model.h"
#include "tests/random_text.h"

namespace namari {
namespace {

using c_function = size_t (*)(const char*, size_t, char*);

struct interface_case {
  const char* name;
  encoding chars;
  c_function c_convert;
};

const interface_case interfaces[] = {
    {"namari_convert_sjis", encoding::sjis, namari_convert_sjis},
    {"namari_convert_utf8", encoding::utf8, namari_convert_utf8},
};

// The functions of the C interface convert by the kernel in use.
class Api : public each_kernel {};
NAMARI_ON_EACH_KERNEL(Api);

// Into a buffer of exactly `room` bytes, the documented size, so that the
// sanitizers see a byte written past it.
std::string into_exact_room(c_function convert, std::string_view in, std::size_t room) {
  std::vector<char> out(room);
  const size_t n = convert(in.data(), in.size(), out.data());
  EXPECT_LE(n, out.size());
  return {out.data(), n};
}

std::string through_c(c_function convert, std::string_view line) {
  return into_exact_room(convert, line, NAMARI_MAX_GROWTH * line.size());
}

TEST_P(Api, CFunctionsAgreeWithTheConverterOnRandomLines) {
  for (const interface_case& api : interfaces) {
    random_text text(9, api.chars);
    for (int i = 0; i < 50000; ++i) {
      const std::string line = text.line(text.below(20));
      ASSERT_EQ(hex(through_c(api.c_convert, line)), hex(converted(line, converter(api.chars))))
          << api.name << " " << hex(line);
    }
  }
}

TEST_P(Api, EmptyTextWithNullPointers) {
  EXPECT_EQ(namari_convert_sjis(nullptr, 0, nullptr), 0u);
  EXPECT_EQ(namari_convert_utf8(nullptr, 0, nullptr), 0u);
  EXPECT_EQ(namari_filter_sjis(nullptr, 0, nullptr), 0u);
  EXPECT_EQ(namari_filter_utf8(nullptr, 0, nullptr), 0u);
}

struct whole_text_case {
  const char* name;
  encoding program;
  c_function c_filter;
};

const whole_text_case whole_texts[] = {
    {"namari_filter_sjis", encoding::sjis, namari_filter_sjis},
    {"namari_filter_utf8", encoding::utf8, namari_filter_utf8},
};

std::string filtered(c_function filter, std::string_view text) {
  return into_exact_room(filter, text, NAMARI_FILTER_BOUND(text.size()));
}

// The whole-text functions write what the programs write: every text rule
// in play (CR anywhere, CR LF, SUB, a last line without LF) and lines longer
// than the line buffer.
// Each kernel in turn on each text.
TEST(ApiOnEachKernel, WholeTextFunctionsWriteWhatTheProgramsWrite) {
  for (const whole_text_case& api : whole_texts) {
    random_text text(13, api.program);
    for (int i = 0; i < 300; ++i) {
      std::string input = text.stream(1 + text.below(8), i % 10 == 0 ? 20000 : 40);
      if (i % 3 == 0) {
        input += '\x1a';
        input += text.stream(2, 5);
      }
      const std::string expected = model::program_output(api.program, input);
      ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
        ASSERT_TRUE(filtered(api.c_filter, input) == expected)
            << kernel.name << ", " << api.name << " text " << i << ": "
            << hex(input.substr(0, 200));
      }));
    }
  }
}

// The bound is reached: い。 doubles into いンだ。, and namari-sjis ends the
// unterminated line with CR LF.
TEST_P(Api, WholeTextBoundIsReached) {
  const std::string i_maru = "\x82\xA2\x81\x42";  // い。
  const std::string text = i_maru + i_maru + i_maru;
  EXPECT_EQ(filtered(namari_filter_sjis, text).size(), NAMARI_FILTER_BOUND(text.size()));
  EXPECT_EQ(filter_utf8("い。い。\n"), "いンだ。いンだ。\n");
}

TEST_P(Api, CppFunctionsGiveTheWorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(convert_sjis(e.in), e.out) << hex(e.in);
    EXPECT_EQ(filter_sjis(std::string(e.in) + "\n"), std::string(e.out) + "\r\n") << hex(e.in);
  }
  EXPECT_EQ(convert_utf8("私は学生です。😀"), "おいだば学生だす。😀");
  EXPECT_EQ(convert_utf8("でしょ"), "でしょ");
}

// Threads calling `call` at once on the same inputs get what one thread
// gets; returns how many results differed.
int mismatches_among_threads(const std::vector<std::string>& inputs,
                             std::string (*call)(c_function, std::string_view), c_function f) {
  std::vector<std::string> expected;
  for (const std::string& in : inputs) {
    expected.push_back(call(f, in));
  }
  std::vector<int> mismatches(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          mismatches[t] += call(f, inputs[i]) != expected[i];
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return mismatches[0] + mismatches[1] + mismatches[2] + mismatches[3];
}

TEST_P(Api, ThreadsGiveTheSameResultsAsOne) {
  for (const interface_case& api : interfaces) {
    random_text text(11, api.chars);
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
      lines.push_back(text.line(text.below(30)));
    }
    EXPECT_EQ(mismatches_among_threads(lines, through_c, api.c_convert), 0) << api.name;
  }
  for (const whole_text_case& api : whole_texts) {
    random_text text(12, api.program);
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
      texts.push_back(text.stream(1 + text.below(10), 30));
    }
    EXPECT_EQ(mismatches_among_threads(texts, filtered, api.c_filter), 0) << api.name;
  }
}

}  // namespace
}  // namespace namari
