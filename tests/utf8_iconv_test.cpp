// The UTF-8 vocabulary and converter against the road through code page
// 932 with iconv(3), where that road is defined: iconv, namari-sjis, iconv back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"
#include "tests/converted.h"
#include "tests/examples.h"
#include "tests/hex.h"
#include "tests/iconv_text.h"
#include "tests/kernels.h"
#include "tests/random_text.h"

namespace namari {
namespace {

// The UTF-8 vocabulary holds exactly the rows of the Shift_JIS one.
TEST(Utf8Vocabulary, IsTheShiftJisVocabularyInUtf8) {
  if (!have_cp932()) {
    GTEST_SKIP() << "iconv has no CP932 here";
  }
  std::map<std::string, std::string> from_sjis;
  for (const vocabulary_entry& row : sjis_vocabulary) {
    const auto key = sjis_to_utf8(row.key);
    const auto replacement = sjis_to_utf8(row.replacement);
    ASSERT_TRUE(key && replacement) << hex(row.key);
    from_sjis.emplace(*key, *replacement);
  }
  std::map<std::string, std::string> utf8;
  for (const vocabulary_entry& row : utf8_vocabulary) {
    utf8.emplace(row.key, row.replacement);
  }
  EXPECT_EQ(utf8, from_sjis);
}

// What a user gets from iconv, namari-sjis and iconv back.
std::string by_way_of_cp932(std::string_view line) {
  const std::optional<std::string> sjis = utf8_to_sjis(line);
  return sjis_to_utf8(converted(*sjis, active_implementation().sjis)).value();
}

class ConvertUtf8ByIconv : public each_kernel {};
NAMARI_ON_EACH_KERNEL(ConvertUtf8ByIconv);

TEST_P(ConvertUtf8ByIconv, WorkedExamplesAsThroughCp932) {
  if (!have_cp932()) {
    GTEST_SKIP() << "iconv has no CP932 here";
  }
  int checked = 0;
  for (const example& e : examples) {
    const auto in = sjis_to_utf8(e.in);
    const auto out = sjis_to_utf8(e.out);
    if (in && out) {  // not the examples of lone lead bytes
      EXPECT_EQ(converted(*in, kernel().utf8), *out) << *in;
      ++checked;
    }
  }
  EXPECT_GT(checked, 15);
}

// Random text that survives a round trip through code page 932 comes out
// as it would by that road, on each kernel.
TEST(ConvertUtf8ByIconvOnEachKernel, RandomTextAsThroughCp932) {
  if (!have_cp932()) {
    GTEST_SKIP() << "iconv has no CP932 here";
  }
  random_text text(932, encoding::utf8);
  auto survives = [](std::string_view s) {
    const auto there = utf8_to_sjis(s);
    return there && sjis_to_utf8(*there) == s;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (std::size_t n = text.below(16); n > 0; --n) {
      std::string piece = text.piece();
      while (!survives(piece)) {
        piece = text.piece();
      }
      line += piece;
    }
    ASSERT_NO_FATAL_FAILURE(on_each_kernel([&](const implementation& kernel) {
      ASSERT_EQ(hex(converted(line, kernel.utf8)), hex(by_way_of_cp932(line)))
          << kernel.name << ", " << line;
    }));
  }
}

}  // namespace
}  // namespace namari
