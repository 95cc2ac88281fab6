// A vocabulary read at run time, indexed as a compiled one is (index.h)
// when its keys keep the compiled index's rules, so that the kernels'
// converter (longest_match.h) converts by it at the compiled vocabulary's
// speed: every key made of characters of one width, two bytes in
// Shift_JIS and three in UTF-8 (kana and kanji); at most 16 bytes after a
// key's first character and 32 of replacement; at most 512 first
// characters, which a multiplier sends to slots of their own, and at most
// 255 longer keys for each.  Any other vocabulary is converted by its trie
// alone (runtime_vocabulary.h), with the same output.
#ifndef NAMARI_LIBNAMARI_RUNTIME_INDEX_H
#define NAMARI_LIBNAMARI_RUNTIME_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/heap_array.h"
#include "libnamari/index.h"
#include "libnamari/kernels/tables.h"
#include "libnamari/text_rules.h"

// WebAssembly converts every vocabulary read at run time by its trie: the
// module's size counts more there than a faster lookup of the vocabularies
// that could have an index.
#if !defined(__EMSCRIPTEN__)
#define NAMARI_RUNTIME_INDEX 1
#endif

namespace namari {

class vocabulary_table;

// The tables of index.h, in memory of their own (runtime_index's), which
// fill_index writes through these pointers.
struct runtime_tables {
  first_character_tables nibbles;
  indexed_key* keys;
  std::uint32_t* codes;
  std::uint64_t* seconds;
  first_char_slot* slots;
  char* pool;
  byte_pair_ranges groups[MAX_GROUPS];
  std::size_t group_count;
  std::size_t longest;
  std::size_t longest_replacement;
};

// One vocabulary's index, or none (`made` false); immutable once made.
struct runtime_index {
  bool made = false;
  runtime_tables tables{};
  hash_choice hash{};
  kernel_tables kernels{};
  heap_array<indexed_key> key_memory;
  heap_array<std::uint32_t> code_memory;
  heap_array<std::uint64_t> second_memory;
  heap_array<first_char_slot> slot_memory;
  heap_array<char> pool_memory;

  std::size_t allocated() const {
    return key_memory.allocated() + code_memory.allocated() + second_memory.allocated() +
           slot_memory.allocated() + pool_memory.allocated();
  }
};

// Makes the index of the table's keys, in the encoding's characters, when
// they keep the rules above: false when they do not, or when memory ran
// out (`index` is then as it was: none).  Not thread-safe for one index.
bool make_runtime_index(encoding e, const vocabulary_table& table, runtime_index& index);

// What a conversion reads of a runtime index, the index's own members
// under the same names: a copy of it lives in each conversion, where
// nothing written to the output can change it, and the compiler may keep
// it in registers.
struct runtime_index_view {
  struct view_tables {
    const first_character_tables& nibbles;
    const indexed_key* keys;
    const std::uint32_t* codes;
    const std::uint64_t* seconds;
    const first_char_slot* slots;
    const char* pool;
    const byte_pair_ranges* groups;
    std::size_t group_count;
    std::size_t longest;
    std::size_t longest_replacement;
  };
  view_tables tables;
  hash_choice hash;
  const kernel_tables& kernels;

  explicit runtime_index_view(const runtime_index& ix)
      : tables{ix.tables.nibbles, ix.tables.keys,
               ix.tables.codes,   ix.tables.seconds,
               ix.tables.slots,   ix.tables.pool,
               ix.tables.groups,  ix.tables.group_count,
               ix.tables.longest, ix.tables.longest_replacement},
        hash(ix.hash),
        kernels(ix.kernels) {}
};

// What the converter knows of a runtime index before it is made
// (compiled_index.h says what each member is for).
template <class Chars, std::size_t Width>
struct runtime_index_of {
  using chars = Chars;
  using data = runtime_index_view;
  static constexpr std::size_t first_width = Width;
  // A key is at least one character; a replacement at most MAX_REPLACEMENT.
  static constexpr std::size_t growth = (MAX_REPLACEMENT + Width - 1) / Width;
  static constexpr std::size_t nibble_bytes = Width < NIBBLE_BYTES ? Width : NIBBLE_BYTES;
  static constexpr std::size_t next_at = 2 * Width - 1;
  // A set of buckets no first character is in has tables of zeros, which
  // pass nothing: both are always tested.
  static constexpr bool alone_used = true;
  static constexpr bool pairs_used = true;
};

inline constexpr std::size_t SJIS_INDEXED_WIDTH = 2;
inline constexpr std::size_t UTF8_INDEXED_WIDTH = 3;
using sjis_runtime_index = runtime_index_of<sjis_chars, SJIS_INDEXED_WIDTH>;
using utf8_runtime_index = runtime_index_of<utf8_chars, UTF8_INDEXED_WIDTH>;

// One encoding's converter over runtime indexes, by one kernel: as
// line_converter (convert.h) says, with the index first.  Output buffers
// hold the vocabulary's growth times the input.
struct indexed_converter {
  std::size_t (*convert_line)(const runtime_index& index, std::string_view line, char* out);
  convert_progress (*convert_settled)(const runtime_index& index, std::string_view front,
                                      char* out);
  std::size_t (*convert_dos_lines)(const runtime_index& index, std::string_view lines, char* out);
  std::size_t (*convert_unix_lines)(const runtime_index& index, std::string_view lines, char* out);
};

}  // namespace namari

#endif
