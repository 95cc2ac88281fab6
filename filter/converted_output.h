// Where the line loop's output goes on its way to standard output: each
// piece is converted into memory this gives, then handed on, in order, to
// the line output.  Either the converting thread hands each piece on
// itself, or, for an input that never keeps it waiting (a regular file),
// a second thread does, so that the next read and conversion overlap the
// writing of the last.  That thread also converts the pieces it is given
// as read, when it would otherwise wait, so that the two threads share
// the conversion too.  Either way the same bytes reach the sink in the
// same writes, and a failed write is reported as it would have been
// without the thread, a few pieces later at most.
#ifndef NAMARI_FILTER_CONVERTED_OUTPUT_H
#define NAMARI_FILTER_CONVERTED_OUTPUT_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "filter/line_output.h"
#include "libnamari/text_converter.h"
#include "libnamari/text_rules.h"

namespace namari {

class converted_output {
 public:
  // The second thread is given pieces a slot at a time: up to BATCH bytes
  // of them, and room for one more, or PIECES pieces.  One slot is filled
  // while the others wait for their conversion and writes.  Smaller
  // batches share the conversion more evenly but wake the writer more
  // often; more slots touch more memory for the first time (14 MB of
  // text: 454 pages faulted in, 151 with one thread).
  static constexpr std::size_t SLOTS = 6;
  static constexpr std::size_t BATCH = 128 * 1024;
  static constexpr std::size_t PIECES = 64;

  // The memory for the second thread's slots and its conversions, where a
  // piece needs `room` bytes at most.
  static constexpr std::size_t slots_size(std::size_t room) {
    return SLOTS * (BATCH + room) + room;
  }

  // Pieces are converted into `converted` and handed on by the caller's
  // thread.  `slots`, of slots_size(converted.size()) bytes, is the second
  // thread's memory, or empty where there is to be none; both must
  // outlive the object.  The second thread converts what it is given as
  // read by `convert` and `rules`, which are copied.
  converted_output(line_output& out, std::span<char> converted, std::span<char> slots,
                   const text_converter& convert, const text_rules& rules);
  // Waits for the second thread to hand on all it was given, and ends it.
  ~converted_output();
  converted_output(const converted_output&) = delete;
  converted_output& operator=(const converted_output&) = delete;

  // How the pieces that follow are handed on.
  enum class mode {
    now,      // by the caller's thread, as each is put
    batched,  // by the second thread, a slot at a time
  };
  // Every piece put before is handed on first; without memory for the
  // second thread, every mode is `now`.  Returns false when a write
  // failed.
  bool hand_on(mode how);

  // Where the next piece is to be converted: memory of the size given for
  // one, for a piece put() before the next settle().  It may wait for the
  // second thread to be done with it.
  char* next();

  // Whether the piece next() gave memory for is to be put as read, by
  // put_lines(), for the second thread to convert.
  bool converts_later() const;

  // Hands on a piece converted into the memory next() gave.  Returns false
  // when a write failed, this piece's or an earlier one's; then nothing
  // more is written.
  bool put(std::string_view piece);

  // As put(), for whole lines as read, copied into the memory next() gave
  // when converts_later() said so: the second thread converts them by
  // convert_lines() before it hands them on.
  bool put_lines(std::string_view lines);

  // Waits until every piece put() has been handed on, as before anything
  // else is said: a message on standard error then comes where it would
  // with one thread, after the pieces before it and before the block the
  // line output still holds.  Returns false when a write failed.
  bool settle();

  // Settles, then writes out what the line output holds back.
  bool flush();

  // The reason of the failed write, once settled.
  int error() const { return out_.error(); }

 private:
  struct slot_piece {
    std::string_view bytes;
    bool lines;  // as read, to be converted
  };
  struct slot {
    std::size_t used = 0;
    std::size_t count = 0;
    slot_piece pieces[PIECES];
  };

  char* slot_memory(std::size_t i) const { return slots_.data() + i * (BATCH + converted_.size()); }
  bool add(slot_piece p);
  void give(bool now);
  void write_slots();
  bool hand_on_piece(const slot_piece& p);

  line_output& out_;
  const text_converter convert_;
  const text_rules rules_;
  std::span<char> converted_;
  std::span<char> slots_;
  mode mode_ = mode::now;
  // Slot given_ % SLOTS is filled while `filling_`, with pieces as read
  // where `later_`.
  bool filling_ = false;
  bool later_ = false;
  std::thread writer_;
  slot slot_[SLOTS];
  // Shared with the writer under `mutex_`: the slots given to it and
  // handed on so far, and whether it is to end once it has handed on all.
  // A failed write is also seen without the lock.
  std::mutex mutex_;
  std::condition_variable given_to_writer_;
  std::condition_variable handed_on_;
  std::size_t given_ = 0;
  std::size_t handed_ = 0;
  bool ending_ = false;
  std::atomic<bool> failed_ = false;
};

}  // namespace namari

#endif
