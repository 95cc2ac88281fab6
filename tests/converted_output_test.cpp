#include "filter/converted_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/memory_io.h"

namespace namari {
namespace {

using mode = converted_output::mode;

constexpr std::size_t ROOM = 70000;  // the most any piece here takes
constexpr std::size_t BLOCK = 65536;

// Pieces of many sizes, each of its own bytes: empty ones, ones that fill
// a block or pass it, and runs of small ones, enough to fill every slot
// several times over and a slot's count of pieces.
std::vector<std::string> some_pieces() {
  const std::size_t sizes[] = {0, 1, 9, 4000, 65535, 65536, 65537, 69999, 0, 2, 30000, 100};
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < 240; ++i) {
    const std::size_t n = i % 40 < 20 ? sizes[i % std::size(sizes)] : 3;  // then 20 small ones
    pieces.emplace_back(n, static_cast<char>('a' + i % 26));
  }
  return pieces;
}

// The writes a line output makes of the pieces by itself.
std::vector<std::string> writes_without_thread(const std::vector<std::string>& pieces,
                                               std::size_t room) {
  memory_sink sink(room);
  std::vector<char> block(BLOCK);
  line_output out(sink, block);
  for (const std::string& piece : pieces) {
    if (!out.put(piece)) {
      return sink.writes;
    }
  }
  out.flush();
  return sink.writes;
}

struct run {
  std::vector<std::string> writes;
  bool ok;
  int error;
};

// Puts the pieces as the program does: each converted into the memory
// next() gives, which must still hold it when it is written.
run through_converted_output(const std::vector<std::string>& pieces, std::size_t room,
                             const std::vector<mode>& modes) {
  memory_sink sink(room);
  std::vector<char> block(BLOCK);
  line_output blocks(sink, block);
  std::vector<char> converted(ROOM);
  const auto slots = std::make_unique<char[]>(converted_output::slots_size(ROOM));
  bool ok = true;
  int error = 0;
  {
    converted_output out(blocks, converted, {slots.get(), converted_output::slots_size(ROOM)});
    for (std::size_t i = 0; i < pieces.size() && ok; ++i) {
      if (i % 60 == 0) {
        ok = out.hand_on(modes[i / 60 % modes.size()]);
      }
      char* at = out.next();
      std::memcpy(at, pieces[i].data(), pieces[i].size());
      ok = ok && out.put({at, pieces[i].size()});
    }
    // As the program does after a failed write: the reason, then the end.
    ok = ok && out.flush();
    error = out.error();
  }
  return {sink.writes, ok, error};
}

// With or without the second thread, and switching between them, the sink
// gets the same writes of the same bytes.
TEST(ConvertedOutput, TheSecondThreadWritesWhatOneThreadWould) {
  const std::vector<std::string> pieces = some_pieces();
  const std::vector<std::string> expected = writes_without_thread(pieces, std::string::npos);
  const std::vector<std::vector<mode>> runs = {
      {mode::now}, {mode::batched}, {mode::batched, mode::now}, {mode::now, mode::batched}};
  for (const std::vector<mode>& modes : runs) {
    const run r = through_converted_output(pieces, std::string::npos, modes);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.writes == expected) << modes.size() << " modes, starting " << int(modes[0]);
  }
}

// A failed write is reported, and nothing is written after it, wherever
// it falls.
TEST(ConvertedOutput, NothingIsWrittenAfterAFailedWrite) {
  const std::vector<std::string> pieces = some_pieces();
  for (const std::size_t room : {std::size_t{0}, std::size_t{100000}, std::size_t{3000000}}) {
    const std::vector<std::string> expected = writes_without_thread(pieces, room);
    for (const mode how : {mode::now, mode::batched}) {
      const run r = through_converted_output(pieces, room, {how});
      EXPECT_FALSE(r.ok) << room << " bytes, mode " << int(how);
      EXPECT_EQ(r.error, ENOSPC);
      EXPECT_TRUE(r.writes == expected) << room << " bytes, mode " << int(how);
    }
  }
}

// Without memory for a second thread, every piece is handed on at once.
TEST(ConvertedOutput, WithoutSlotsPiecesGoOutAtOnce) {
  memory_sink sink;
  line_output blocks(sink, {});
  char converted[8];
  converted_output out(blocks, converted, {});
  ASSERT_TRUE(out.hand_on(mode::batched));
  EXPECT_EQ(out.next(), converted);
  std::memcpy(converted, "ab\n", 3);
  ASSERT_TRUE(out.put({converted, 3}));
  EXPECT_EQ(sink.data, "ab\n");
}

}  // namespace
}  // namespace namari
