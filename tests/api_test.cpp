// The library's C and C++ interface against the converter it wraps.
#include <namari/namari.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "convert/convert.h"
#include "tests/converted.h"
#include "tests/examples.h"
#include "tests/hex.h"
#include "tests/random_text.h"

namespace namari {
namespace {

using c_function = size_t (*)(const char*, size_t, char*);

struct interface_case {
  const char* name;
  encoding chars;
  c_function c_convert;
  const line_converter& convert;
};

const interface_case interfaces[] = {
    {"namari_convert_sjis", encoding::sjis, namari_convert_sjis, sjis_lines},
    {"namari_convert_utf8", encoding::utf8, namari_convert_utf8, utf8_lines},
};

// Into a buffer of exactly the documented size, so that the sanitizers
// see a byte written past it.
std::string through_c(c_function convert, std::string_view line) {
  std::vector<char> out(NAMARI_MAX_GROWTH * line.size());
  const size_t n = convert(line.data(), line.size(), out.data());
  EXPECT_LE(n, out.size());
  return {out.data(), n};
}

TEST(Api, CFunctionsAgreeWithTheConverterOnRandomLines) {
  for (const interface_case& api : interfaces) {
    random_text text(9, api.chars);
    for (int i = 0; i < 50000; ++i) {
      const std::string line = text.line(text.below(20));
      ASSERT_EQ(hex(through_c(api.c_convert, line)), hex(converted(line, api.convert)))
          << api.name << " " << hex(line);
    }
  }
}

TEST(Api, EmptyLineWithNullPointers) {
  EXPECT_EQ(namari_convert_sjis(nullptr, 0, nullptr), 0u);
  EXPECT_EQ(namari_convert_utf8(nullptr, 0, nullptr), 0u);
}

TEST(Api, CppFunctionsGiveTheWorkedExamples) {
  for (const example& e : examples) {
    EXPECT_EQ(convert_sjis(e.in), e.out) << hex(e.in);
  }
  EXPECT_EQ(convert_utf8("私は学生です。😀"), "おいだば学生だす。😀");
  EXPECT_EQ(convert_utf8("でしょ"), "でしょ");
}

// Threads converting at once get what one thread gets.
TEST(Api, ThreadsGiveTheSameResultsAsOne) {
  for (const interface_case& api : interfaces) {
    random_text text(11, api.chars);
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
      lines.push_back(text.line(text.below(30)));
      expected.push_back(through_c(api.c_convert, lines.back()));
    }
    std::vector<int> mismatches(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 5; ++round) {
          for (std::size_t i = 0; i < lines.size(); ++i) {
            mismatches[t] += through_c(api.c_convert, lines[i]) != expected[i];
          }
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0)) << api.name;
  }
}

}  // namespace
}  // namespace namari
