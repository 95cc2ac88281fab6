#include "filter/line_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/memory_io.h"

namespace namari {
namespace {

struct loop_run {
  filter_result result;
  std::string out;
  std::vector<std::string> writes;
  std::size_t reads;
};

loop_run run_loop(std::string_view input, std::vector<std::size_t> blocks = {},
                  int read_fails_with = 0, bool buffered = true,
                  std::size_t room = std::string::npos) {
  static line_filter filter(sjis_lines);
  memory_source source(input, std::move(blocks), read_fails_with);
  memory_sink sink(room);
  text_input in(source);
  line_output out(sink, buffered);
  const filter_result result = filter.run(in, out);
  return {result, sink.data, sink.writes, source.reads()};
}

TEST(LineLoop, ReadFailureStillWritesThePendingLine) {
  const loop_run r = run_loop("ab\ncd", {}, EIO);
  EXPECT_EQ(r.result.status, filter_status::read_error);
  EXPECT_EQ(r.result.error, EIO);
  EXPECT_EQ(r.out, "ab\r\ncd\r\n");
}

TEST(LineLoop, EveryBlockBoundaryGivesTheSameOutput) {
  // か split from its lead byte by a CR, a block of CRs, SUB in a later block.
  const std::string input = "\x82\r\xA9\n\r\r\r\r\nx\x82\r\n\xB6\x1Ay\n";
  const std::string expected = "\x82\xAA\r\n\r\nx\x82\r\n\xB6\r\n";
  for (std::size_t block = 1; block <= input.size(); ++block) {
    const loop_run r = run_loop(input, {block});
    EXPECT_EQ(r.result.status, filter_status::done);
    EXPECT_EQ(r.out, expected) << "blocks of " << block;
  }
}

TEST(LineLoop, SubEndsTheInputWithoutAnotherRead) {
  const loop_run r = run_loop(
      "ab\x1a"
      "cd\nef\n",
      {4, 4, 4});
  EXPECT_EQ(r.out, "ab\r\n");
  EXPECT_EQ(r.reads, 1u);
}

TEST(LineLoop, UnbufferedOutputWritesEachLineWhole) {
  const loop_run r = run_loop("ab\ncd\n", {}, 0, false);
  EXPECT_EQ(r.writes, (std::vector<std::string>{"ab\r\n", "cd\r\n"}));
}

TEST(LineLoop, BufferedOutputWritesWhenTheNextLineWouldNotFit) {
  std::string input;
  for (int i = 0; i < 300; ++i) {
    input += "abcdefg\n";
  }
  const loop_run r = run_loop(input);
  ASSERT_GE(r.writes.size(), 2u);
  EXPECT_EQ(r.writes[0].size(), 56u * 9);  // a 57th line of 9 bytes would not fit in 512
  for (const std::string& w : r.writes) {
    EXPECT_LE(w.size(), OUTPUT_BUFFER_SIZE);
  }
  EXPECT_EQ(r.out.size(), 300u * 9);
}

TEST(LineLoop, WriteFailureStopsAtOnce) {
  const std::string input(1 << 20, '\n');
  const loop_run r = run_loop(input, {}, 0, true, 0);
  EXPECT_EQ(r.result.status, filter_status::write_error);
  EXPECT_EQ(r.result.error, ENOSPC);
  EXPECT_EQ(r.writes.size(), 1u);
  EXPECT_LT(r.reads, 5u);
}

TEST(LineLoop, WriteFailureAtTheEndIsReported) {
  const loop_run r = run_loop("ab\n", {}, 0, true, 0);
  EXPECT_EQ(r.result.status, filter_status::write_error);
}

}  // namespace
}  // namespace namari
