/*
 * Checks that line_loop gives the same text however its input is cut into reads, on each kernel
 * under test, and how line_output gathers pieces into writes. Most loop tests go through feed(),
 * which copies bytes into space(), takes them, and stops when the input runs out or the loop has
 * ended; finish() then gives what is left. One test instead runs two loops in step to compare
 * their two ways of taking. The LineOutput tests convert nothing, so they run once, against a
 * memory_sink.
 */
#include "libnamari/line_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filter/line_output.h"
#include "tests/feed.h"
#include "tests/kernels.h"
#include "tests/memory_io.h"

namespace namari {
namespace {

// The line loop converts by the kernel in use.
class LineLoop : public each_kernel {};
NAMARI_ON_EACH_KERNEL(LineLoop);

TEST_P(LineLoop, EveryBlockBoundaryGivesTheSameOutput) {
  struct block_case {
    encoding program;
    std::string in;
    std::string out;
  };
  const block_case cases[] = {
      // か split from its lead byte by a CR, a block of CRs, SUB in a later block.
      {encoding::sjis, "\x82\r\xA9\n\r\r\r\r\nx\x82\r\n\xB6\x1Ay\n",
       "\x82\xAA\r\n\r\nx\x82\r\n\xB6\r\n"},
      // でしょ before CR LF is at its line's end; a CR elsewhere and SUB are kept.
      {encoding::utf8, "でしょ\r\nでしょう。\r\r\n\x1a\r\nか\r",
       "でしょ\r\nだすべ。\r\r\n\x1a\r\nが\r"},
  };
  // Blocks of 1 put each lead byte, CR and LF in a read of its own; the largest block can bring
  // the whole text at once.
  for (const block_case& c : cases) {
    for (std::size_t block = 1; block <= c.in.size(); ++block) {
      EXPECT_EQ(feed(c.program, c.in, {block}).out, c.out) << "blocks of " << block;
      // Even-numbered reads are taken unconverted, so both ways of taking must agree on what one
      // loop carries over between reads.
      EXPECT_EQ(feed(c.program, c.in, {block}, taking::alternately_unconverted).out, c.out)
          << "blocks of " << block << ", every other taken as read";
    }
  }
}

TEST_P(LineLoop, SubEndsDosTextWithoutAnotherRead) {
  // The literal is split after SUB because c and d are hexadecimal digits, which the \x1a escape
  // would otherwise take in. The first read of 4 already holds the SUB.
  const fed r = feed(encoding::sjis,
                     "ab\x1a"
                     "cd\nef\n",
                     {4});
  EXPECT_EQ(r.out, "ab\r\n");
  EXPECT_EQ(r.reads, 1u);
}

TEST_P(LineLoop, UnixTextKeepsEveryLineEndAsRead) {
  struct unix_case {
    const char* what;
    std::string in;
    std::string out;
  };
  // Reads of 7 bytes cut the 3-byte kana, so the longer cases also test characters split between
  // reads.
  const unix_case cases[] = {
      {"empty", "", ""},
      {"LF alone", "\n", "\n"},
      {"CR LF alone", "\r\n", "\r\n"},
      {"a lone CR is ordinary", "a\rb", "a\rb"},
      {"CR CR LF: the first CR is ordinary", "a\r\r\n", "a\r\r\n"},
      {"no line end added", "です", "だす"},
      {"SUB is ordinary", "です\x1aです\n",
       "だす\x1a"
       "だす\n"},
      {"a lone CR ends no line", "でしょ\rう", "ですょ\rう"},
  };
  for (const unix_case& c : cases) {
    EXPECT_EQ(feed(encoding::utf8, c.in, {7}).out, c.out) << c.what;
  }
}

TEST_P(LineLoop, ReadsTakeWhatTheRulesAllow) {
  for (const encoding program : {encoding::sjis, encoding::utf8}) {
    const std::string input(1 << 20, 'a');
    const std::size_t read_size = text_rules_of(program).read_size;
    const fed r = feed(program, input, {std::size_t{1} << 30});
    // The division comes first and rounds down: for a read_size of 65536 the bound would be 16 *
    // 11 / 10, or 17 reads.
    EXPECT_LE(r.reads, input.size() / read_size * 11 / 10) << text_rules_of(program).read_size;
  }
}

// Whole lines taken as read and converted afterwards give, piece for
// piece, what take() gives; only a line that fills the buffer alone is
// converted as it is taken.
TEST_P(LineLoop, LinesTakenAsReadConvertToWhatTakeGives) {
  // Each sjis_long is 120000 bytes as read and 80000 without its CRs; each utf8_long is 720000
  // bytes.
  std::string sjis_long;
  std::string utf8_long;
  for (int i = 0; i < 40000; ++i) {
    sjis_long += "\x82\xA9\r";  // か, and a CR to remove
    utf8_long += "でしょうか、";
  }
  const std::pair<encoding, std::string> cases[] = {
      {encoding::sjis, "\x82\xA9\r\n\n" + sjis_long + "\r\nab\n" + sjis_long + "\x1a\x82\xA9\n"},
      {encoding::utf8, "でしょう\r\n\n" + utf8_long + "\nか\n" + utf8_long + "です"},
  };
  static const auto taken = std::make_unique<line_buffers<UNIX_LINE_BUFFER_SIZE>>();
  static const auto read = std::make_unique<line_buffers<UNIX_LINE_BUFFER_SIZE>>();
  for (const auto& [program, text] : cases) {
    const text_converter convert = converter_of(program);
    const text_rules& rules = text_rules_of(program);
    std::string lines(DIALECT_MAX_GROWTH * UNIX_LINE_BUFFER_SIZE, '\0');
    for (const std::size_t block : {std::size_t{7}, std::size_t{65536}}) {
      line_loop now(program, *taken);
      line_loop later(program, *read);
      std::string_view input = text;
      std::size_t converted_pieces = 0;
      while (!input.empty() && !now.ended()) {
        // The size comes from now's space alone, yet both loops receive n bytes, so the two must
        // have equal room at every step.
        const std::size_t n = std::min({now.space().size(), input.size(), block});
        std::memcpy(now.space().data(), input.data(), n);
        std::memcpy(later.space().data(), input.data(), n);
        input.remove_prefix(n);
        const std::string expected(now.take(n));
        bool converted = false;
        const std::string_view piece = later.take_unconverted(n, converted);
        converted_pieces += converted;
        const std::string got =
            converted ? std::string(piece)
                      : lines.substr(0, convert_lines(convert, rules, piece, lines.data()));
        ASSERT_EQ(got, expected) << rules.line_size << "-byte lines, blocks of " << block;
      }
      // The first text ends at its SUB, the second without a line end, so finish() is compared
      // after both kinds of ending.
      EXPECT_EQ(later.ended(), now.ended());
      EXPECT_EQ(later.finish(), now.finish());
      // Guards the test itself: were this zero, the branch for pieces already converted would have
      // gone untested.
      EXPECT_GT(converted_pieces, 0u) << "the long lines fill the buffer";
    }
  }
}

TEST(LineOutput, BlocksGoOutWhenTheNextPieceWouldNotFit) {
  memory_sink sink;
  char block[512];
  line_output out(sink, block);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(out.put("abcdefg\r\n"));
  }
  // At 56 pieces to a block, 300 pieces fill five blocks and leave 20, or 180 bytes, for flush()
  // to write.
  ASSERT_TRUE(out.flush());
  ASSERT_GE(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes[0].size(), 56u * 9);  // a 57th piece of 9 bytes would not fit in 512
  for (const std::string& w : sink.writes) {
    EXPECT_LE(w.size(), sizeof block);
  }
  EXPECT_EQ(sink.data.size(), 300u * 9);
}

TEST(LineOutput, UnbufferedHandsOnEachPiece) {
  memory_sink sink;
  line_output out(sink, {});
  ASSERT_TRUE(out.put("ab\r\n"));
  // The sink records even an empty write, so the list below also shows that an empty piece causes
  // none.
  ASSERT_TRUE(out.put(""));
  ASSERT_TRUE(out.put("cd\r\n"));
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"ab\r\n", "cd\r\n"}));
}

TEST(LineOutput, AFailedWriteIsReported) {
  memory_sink sink(0);
  char block[512];
  line_output out(sink, block);
  // The piece only waits in the block here, so put() succeeds; the sink, with no room at all, is
  // first tried by flush().
  EXPECT_TRUE(out.put("ab"));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
}

}  // namespace
}  // namespace namari
