#include "filter/converted_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libnamari/line_loop.h"
#include "tests/memory_io.h"

namespace namari {
namespace {

using mode = converted_output::mode;

constexpr std::size_t BLOCK = 65536;
// What a piece here converts into at most, and the room for it.
constexpr std::size_t ROOM = DIALECT_MAX_GROWTH * 70000;

// A piece as read and as converted.
struct piece {
  std::string lines;
  std::string converted;
};

// Pieces of many sizes, each of its own lines: empty ones, ones whose
// conversion fills a block or passes it, and runs of small ones, enough
// to fill every slot several times over and a slot's count of pieces.
std::vector<piece> some_pieces() {
  const std::size_t sizes[] = {0, 1, 9, 4000, 65535, 65536, 65537, 69999, 0, 2, 30000, 100};
  const text_converter convert = converter_of(encoding::utf8);
  std::vector<piece> pieces;
  for (std::size_t i = 0; i < 240; ++i) {
    const std::size_t n = i % 40 < 20 ? sizes[i % std::size(sizes)] : 3;  // then 20 small ones
    // Lines of its own letter, some with words to replace.
    std::string lines;
    while (lines.size() + 13 < n) {
      lines += i % 2 == 0 ? "ですか。\n" : std::string(12, static_cast<char>('a' + i % 26)) + "\n";
    }
    if (lines.size() < n) {
      lines += std::string(n - lines.size() - 1, static_cast<char>('a' + i % 26)) + "\n";
    }
    std::string converted(ROOM, '\0');
    converted.resize(convert_lines(convert, unix_text, lines, converted.data()));
    pieces.push_back({lines, converted});
  }
  return pieces;
}

// The writes a line output makes of the pieces by itself.
std::vector<std::string> writes_without_thread(const std::vector<piece>& pieces, std::size_t room) {
  memory_sink sink(room);
  std::vector<char> block(BLOCK);
  line_output out(sink, block);
  for (const piece& p : pieces) {
    if (!out.put(p.converted)) {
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
// next() gives, or left as read there when the second thread is to
// convert it, and that memory must still hold it when it is written.
run through_converted_output(const std::vector<piece>& pieces, std::size_t room,
                             const std::vector<mode>& modes) {
  memory_sink sink(room);
  std::vector<char> block(BLOCK);
  line_output blocks(sink, block);
  std::vector<char> converted(ROOM);
  const auto slots = std::make_unique<char[]>(converted_output::slots_size(ROOM));
  bool ok = true;
  int error = 0;
  {
    converted_output out(blocks, converted, {slots.get(), converted_output::slots_size(ROOM)},
                         converter_of(encoding::utf8), unix_text);
    for (std::size_t i = 0; i < pieces.size() && ok; ++i) {
      if (i % 60 == 0) {
        ok = out.hand_on(modes[i / 60 % modes.size()]);
      }
      char* at = out.next();
      if (out.converts_later()) {
        std::memcpy(at, pieces[i].lines.data(), pieces[i].lines.size());
        ok = ok && out.put_lines({at, pieces[i].lines.size()});
      } else {
        std::memcpy(at, pieces[i].converted.data(), pieces[i].converted.size());
        ok = ok && out.put({at, pieces[i].converted.size()});
      }
    }
    // As the program does after a failed write: the reason, then the end.
    ok = ok && out.flush();
    error = out.error();
  }
  return {sink.writes, ok, error};
}

// With or without the second thread, and switching between them, the sink
// gets the same writes of the same bytes, whichever thread converted them.
TEST(ConvertedOutput, TheSecondThreadWritesWhatOneThreadWould) {
  const std::vector<piece> pieces = some_pieces();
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
  const std::vector<piece> pieces = some_pieces();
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
  converted_output out(blocks, converted, {}, converter_of(encoding::utf8), unix_text);
  ASSERT_TRUE(out.hand_on(mode::batched));
  EXPECT_EQ(out.next(), converted);
  EXPECT_FALSE(out.converts_later());
  std::memcpy(converted, "ab\n", 3);
  ASSERT_TRUE(out.put({converted, 3}));
  EXPECT_EQ(sink.data, "ab\n");
}

}  // namespace
}  // namespace namari
