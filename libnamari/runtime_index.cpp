#include "libnamari/runtime_index.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "libnamari/vocabulary_file.h"

namespace namari {

namespace {

// The work space of fill_index, zeroed, on the heap: it is larger than a
// thread's stack may be.
class scratch_memory {
 public:
  scratch_memory() : s_(static_cast<index_scratch*>(std::calloc(1, sizeof(index_scratch)))) {}
  scratch_memory(const scratch_memory&) = delete;
  scratch_memory& operator=(const scratch_memory&) = delete;
  ~scratch_memory() { std::free(s_); }
  index_scratch* get() const { return s_; }

 private:
  index_scratch* s_;
};

template <class Chars, std::size_t Width>
bool make(const vocabulary_table& table, runtime_index& index) {
  const std::size_t n = table.size();
  // A slot tells where its keys start in 16 bits.
  if (n == 0 || n > UINT16_MAX) {
    return false;
  }
  heap_array<vocabulary_entry> keys;
  heap_array<std::size_t> order;
  if (!keys.reserve(n) || !order.reserve(n)) {
    return false;
  }
  std::size_t pool = MAX_REPLACEMENT;
  for (std::size_t i = 0; i < n; ++i) {
    keys.push_back({table.key(i), table.replacement(i)});
    order.push_back(i);
    if (check_key<Chars>(keys[i], Width) != key_fault::none) {
      return false;
    }
    pool += keys[i].replacement.size();
  }
  // The order the lookup tries them in: by first character, the longest
  // first among those that share it.
  const auto first = [&](std::size_t i) { return code_of(piece(keys[i].key, 0, Width)); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::uint32_t fa = first(a);
    const std::uint32_t fb = first(b);
    if (fa != fb) {
      return fa < fb;
    }
    if (keys[a].key.size() != keys[b].key.size()) {
      return keys[a].key.size() > keys[b].key.size();
    }
    return keys[a].key < keys[b].key;
  });
  // The first characters, each with at most 255 longer keys; each that is
  // no key alone is written from the pool too.
  std::uint32_t codes[MAX_FIRST_CHARACTERS];
  std::size_t distinct = 0;
  std::size_t longer = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t code = first(order[k]);
    if (distinct == 0 || codes[distinct - 1] != code) {
      if (distinct == MAX_FIRST_CHARACTERS) {
        return false;
      }
      codes[distinct++] = code;
      longer = 0;
    }
    const bool single = keys[order[k]].key.size() == Width;
    longer += single ? 0 : 1;
    if (longer > UINT8_MAX) {
      return false;
    }
    // The shortest comes last: the character alone, when it is a key.
    if (!single && (k + 1 == n || first(order[k + 1]) != code)) {
      pool += Width;
    }
  }
  // A replacement's place in the pool is 16 bits.
  if (pool > UINT16_MAX) {
    return false;
  }
  const scratch_memory scratch;
  if (scratch.get() == nullptr) {
    return false;
  }
  const hash_choice hash = find_hash(codes, distinct, scratch.get()->taken);
  if (hash.bits == 0) {
    return false;
  }
  const std::size_t slots = std::size_t{1} << hash.bits;
  runtime_index made;
  if (!made.key_memory.assign(n, indexed_key{}) || !made.code_memory.assign(slots, 0) ||
      !made.second_memory.assign(slots, 0) || !made.slot_memory.assign(slots, first_char_slot{}) ||
      !made.pool_memory.assign(pool, '\0')) {
    return false;
  }
  runtime_tables& t = made.tables;
  t.keys = made.key_memory.data();
  t.codes = made.code_memory.data();
  t.seconds = made.second_memory.data();
  t.slots = made.slot_memory.data();
  t.pool = made.pool_memory.data();
  if (!fill_index<Chars>(std::span<const vocabulary_entry>(keys.data(), n), order.data(), hash, t,
                         *scratch.get())) {
    return false;
  }
  made.hash = hash;
  made.kernels = kernel_tables_of(made.tables);
  made.made = true;
  index = std::move(made);
  return true;
}

}  // namespace

bool make_runtime_index(encoding e, const vocabulary_table& table, runtime_index& index) {
  return is_sjis(e) ? make<sjis_chars, SJIS_INDEXED_WIDTH>(table, index)
                    : make<utf8_chars, UTF8_INDEXED_WIDTH>(table, index);
}

}  // namespace namari
