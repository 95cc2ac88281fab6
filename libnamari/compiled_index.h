// A vocabulary compiled into the converter: its index (index.h) made by the
// compiler from its entries, every part of it a constant.
//
// What the converter (longest_match.h) and the kernels read of an index,
// here and in runtime_index.h alike:
//   chars                         the character rules
//   first_width                   the bytes of each character of the keys
//   growth                        the most bytes written for a byte read,
//                                 which sizes the converter's own buffers
//   nibble_bytes, next_at,
//   alone_used, pairs_used        the shape of the scan's test (index.h)
//   data                          the type whose object holds the tables,
//                                 the first characters' hash and the
//                                 kernels' constants (tables, hash,
//                                 kernels): static constants here, members
//                                 of an object there
#ifndef NAMARI_LIBNAMARI_COMPILED_INDEX_H
#define NAMARI_LIBNAMARI_COMPILED_INDEX_H

#include <cstddef>
#include <iterator>
#include <span>

#include "libnamari/index.h"
#include "libnamari/kernels/tables.h"
#include "libnamari/vocabulary.h"

namespace namari {

// A vocabulary compiled for the converter: its entries, in the character rules
// Chars, and everything the lookup derives from them.  It holds no data of
// its own: any object of the type stands for the vocabulary.
template <class Chars, const auto& Entries>
struct vocabulary_index {
  using chars = Chars;
  using data = vocabulary_index;
  static constexpr std::span<const vocabulary_entry> entries{Entries};
  static constexpr std::size_t key_count = std::size(Entries) - 1;
  static constexpr hash_choice hash = choose_hash<Chars>(entries);
  static constexpr auto tables =
      build_index<Chars, key_count, std::size_t{1} << hash.bits, pool_size<Chars>(entries)>(entries,
                                                                                            hash);
  static constexpr kernel_tables kernels = kernel_tables_of(tables);
  // Bytes of every key's first character.
  static constexpr std::size_t first_width =
      key_count == 0 ? 2 : namari::first_width<Chars>(entries[0].key);
  static constexpr std::size_t nibble_bytes = tables.nibbles.bytes;
  static constexpr std::size_t next_at = tables.nibbles.next_at;
  static constexpr bool alone_used = tables.nibbles.alone.used;
  static constexpr bool pairs_used = tables.nibbles.pairs.used;
  // The output may be this many times as long as the input.
  static constexpr std::size_t growth = [] {
    std::size_t g = 1;
    for (const vocabulary_entry& entry : entries) {
      if (!entry.key.empty()) {
        const std::size_t need =
            (entry.replacement.size() + entry.key.size() - 1) / entry.key.size();
        g = need > g ? need : g;
      }
    }
    return g;
  }();
};

}  // namespace namari

#endif
