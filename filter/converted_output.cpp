#include "filter/converted_output.h"

#include <system_error>

#include "libnamari/line_loop.h"

namespace namari {

converted_output::converted_output(line_output& out, std::span<char> converted,
                                   std::span<char> slots, const text_converter& convert,
                                   const text_rules& rules)
    : out_(out), convert_(convert), rules_(rules), converted_(converted), slots_(slots) {}

converted_output::~converted_output() {
  if (writer_.joinable()) {
    settle();
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    given_to_writer_.notify_one();
    writer_.join();
  }
}

bool converted_output::hand_on(mode how) {
  const bool ok = settle();
  mode_ = slots_.empty() ? mode::now : how;
  if (mode_ != mode::now && !writer_.joinable()) {
    // A system that cannot start another thread (a limit on processes)
    // leaves the caller's to do it all.
    try {
      writer_ = std::thread(&converted_output::write_slots, this);
    } catch (const std::system_error&) {
      slots_ = {};
      mode_ = mode::now;
    }
  }
  return ok;
}

char* converted_output::next() {
  if (mode_ == mode::now) {
    return converted_.data();
  }
  const std::size_t i = given_ % SLOTS;
  if (!filling_) {
    // The slot is free once the one given SLOTS slots ago is handed on.
    std::unique_lock lock(mutex_);
    if (given_ - handed_ == SLOTS) {
      given_to_writer_.notify_one();  // were it left asleep
    }
    handed_on_.wait(lock, [this] { return given_ - handed_ < SLOTS; });
    slot_[i].used = 0;
    slot_[i].count = 0;
    filling_ = true;
    // The writer converts this slot too when it has fewer than half the
    // slots to write, and would soon wait for this one while this thread
    // converted it.  A writer kept busy by a slow output gets converted
    // slots only.
    later_ = given_ - handed_ < SLOTS / 2;
  }
  return slot_memory(i) + slot_[i].used;
}

bool converted_output::converts_later() const {
  return mode_ == mode::batched && later_;
}

bool converted_output::put(std::string_view piece) {
  if (mode_ == mode::now) {
    return out_.put(piece);
  }
  return add({piece, false});
}

bool converted_output::put_lines(std::string_view lines) {
  return add({lines, true});
}

// Adds a piece to the slot being filled, and gives the slot to the writer
// once it is full.
bool converted_output::add(slot_piece p) {
  if (!p.bytes.empty()) {
    slot& s = slot_[given_ % SLOTS];
    s.pieces[s.count++] = p;
    s.used += p.bytes.size();
    if (s.used >= BATCH || s.count == PIECES) {
      give(later_);
    }
  }
  return !failed_.load(std::memory_order_acquire);
}

// Gives the slot being filled to the writer, and wakes it `now` (a slot
// to convert, or one to be settled), or once it has two slots to write: a
// wake-up of another processor costs about as much as converting 10 KB
// here.  Should a write fail meanwhile, the caller learns of it a few
// pieces later: the input is a regular file, whose reads never wait.
void converted_output::give(bool now) {
  bool wake = now;
  {
    const std::lock_guard lock(mutex_);
    ++given_;
    wake = wake || given_ - handed_ >= 2;
  }
  filling_ = false;
  if (wake) {
    given_to_writer_.notify_one();
  }
}

bool converted_output::settle() {
  if (filling_ && slot_[given_ % SLOTS].count > 0) {
    give(true);
  } else {
    given_to_writer_.notify_one();
  }
  std::unique_lock lock(mutex_);
  handed_on_.wait(lock, [this] { return handed_ == given_; });
  return !failed_;
}

bool converted_output::flush() {
  return settle() && out_.flush();
}

// Hands on one piece of a slot, converting it first if it is as read,
// into the memory after the slots.
bool converted_output::hand_on_piece(const slot_piece& p) {
  if (!p.lines) {
    return out_.put(p.bytes);
  }
  char* converted = slot_memory(SLOTS);
  return out_.put({converted, convert_lines(convert_, rules_, p.bytes, converted)});
}

// The second thread: hands on each slot's pieces in turn, none after a
// failed write, until it is told to end with none left.
void converted_output::write_slots() {
  std::unique_lock lock(mutex_);
  for (;;) {
    given_to_writer_.wait(lock, [this] { return ending_ || handed_ < given_; });
    if (handed_ == given_) {
      return;
    }
    const slot& s = slot_[handed_ % SLOTS];
    lock.unlock();
    for (std::size_t i = 0; i < s.count && !failed_; ++i) {
      if (!hand_on_piece(s.pieces[i])) {
        failed_ = true;
      }
    }
    lock.lock();
    ++handed_;
    handed_on_.notify_one();
  }
}

}  // namespace namari
