// A vocabulary as the converter looks it up, built at compile time from its
// entries: which character pairs may begin a key (checked sixteen bytes at a
// time), a perfect hash from a key's first character to its keys, and each
// key's bytes after that character, ready to compare sixteen at once.
#ifndef NAMARI_LIBNAMARI_INDEX_H
#define NAMARI_LIBNAMARI_INDEX_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "libnamari/vocabulary.h"

namespace namari {

// Room the lookup gives a key and a replacement: a key's bytes after its
// first character are compared in one sixteen-byte step, and a replacement
// is written in two.
inline constexpr std::size_t MAX_KEY_TAIL = 16;
inline constexpr std::size_t MAX_REPLACEMENT = 32;

// One key as the converter compares it.
struct indexed_key {
  std::uint8_t tail[MAX_KEY_TAIL];  // the key's bytes after its first character, then zeros
  std::uint32_t tail_mask;          // a bit for each byte of the tail
  std::uint32_t whole_prefixes;     // bit j: the key's first j bytes are whole characters
  std::uint16_t replacement;        // where its replacement starts in the pool
  std::uint8_t replacement_size;
  std::uint8_t size;  // bytes of the key
};

// The code of an empty slot, which no character has: codes are at most
// four bytes of UTF-8, which never holds the byte FF, or two of Shift_JIS,
// which stay below 0x10000.
inline constexpr std::uint32_t NO_CODE = 0xFFFFFFFF;

// The last byte of a character, by its low six bits: the bit a slot's
// second-character filter sets for it.
constexpr unsigned filter_bit(std::uint32_t code, std::size_t width) {
  return (code >> (8 * (width - 1))) & 63;
}

// The keys that start with one character, but for its code and its
// second-character filter, which lie in arrays of their own: the test every
// mark makes reads them alone, indexed directly.
struct first_char_slot {
  std::uint16_t keys = 0;  // its longer keys, longest first: keys[keys, keys + longer)
  // What the character is written as where no longer key matches: its
  // replacement when it is a key alone, else the character itself, so that
  // the converter writes one or the other with no test.
  std::uint16_t single_replacement = 0;
  std::uint8_t single_size = 0;
  std::uint8_t longer = 0;
  std::uint8_t longest = 0;  // bytes of its longest key
  bool single = false;       // the character alone is a key
};

// Positions whose byte and the byte after it lie in these ranges may begin
// a key; every key's first two bytes lie in one of the groups.
struct byte_pair_ranges {
  std::uint8_t first_lo, first_hi, second_lo, second_hi;
};
inline constexpr std::size_t MAX_GROUPS = 3;

// Never defined and not constexpr: a call to one stops the compilation with
// its name as the message (the library is built without exceptions).
void the_last_row_must_be_the_terminator();
void too_many_first_characters();
void no_perfect_hash_found_for_the_first_characters();
void every_key_must_start_with_a_character_of_one_width_two_bytes_or_more();
void every_character_of_every_key_must_be_as_wide_as_the_first();
void a_key_or_replacement_is_too_long_for_the_lookup();
void a_key_holds_nul_cr_or_lf();
void two_first_characters_share_a_slot();

// The bytes of a character as one number, the first byte lowest: what a
// little-endian load of the text gives.
constexpr std::uint32_t code_of(std::string_view bytes) {
  std::uint32_t code = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    code = code << 8 | static_cast<std::uint8_t>(bytes[i]);
  }
  return code;
}

// The n bytes of `text` from `from` on, which lie in it: what substr gives,
// without the exception that the library, which runs without the C++
// runtime, could not throw.
constexpr std::string_view piece(std::string_view text, std::size_t from, std::size_t n) {
  return {text.data() + from, n};
}

template <class Chars>
constexpr std::size_t first_width(std::string_view key) {
  return Chars::at(key, 0).width;
}

// The entries before the terminator: the keys.  The terminator's empty key
// would match at every position, so it never enters the index.
constexpr std::span<const vocabulary_entry> keys_of(std::span<const vocabulary_entry> entries) {
  if (entries.empty() || !entries.back().key.empty()) {
    the_last_row_must_be_the_terminator();
  }
  return entries.first(entries.size() - 1);
}

struct hash_choice {
  std::uint32_t multiplier;
  unsigned bits;  // the vocabulary has 1 << bits slots
};

// The most first characters an index holds, and the most slots it has.
inline constexpr std::size_t MAX_FIRST_CHARACTERS = 512;
inline constexpr unsigned MAX_HASH_BITS = 12;

// A multiplier that sends each of n distinct codes to a slot of its own: the
// smallest table, up to 4096 slots, for which one of the tried multipliers
// does; bits 0 when none does.  `taken` has room for 4096 slots, all false,
// and is left so.  Tables of fewer slots than codes are not tried.
constexpr hash_choice find_hash(const std::uint32_t* codes, std::size_t n, bool* taken) {
  unsigned fewest = 4;
  while (fewest < MAX_HASH_BITS && (std::size_t{1} << fewest) < n) {
    ++fewest;
  }
  for (unsigned bits = fewest; bits <= MAX_HASH_BITS; ++bits) {
    std::uint32_t multiplier = 0x9E3779B1u;
    for (int attempt = 0; attempt < 2000; ++attempt) {
      std::size_t placed = 0;
      while (placed < n && !taken[(codes[placed] * multiplier) >> (32 - bits)]) {
        taken[(codes[placed++] * multiplier) >> (32 - bits)] = true;
      }
      for (std::size_t i = 0; i < placed; ++i) {
        taken[(codes[i] * multiplier) >> (32 - bits)] = false;
      }
      if (placed == n) {
        return {multiplier, bits};
      }
      multiplier = (multiplier * 1664525u + 1013904223u) | 1u;
    }
  }
  return {0, 0};
}

// The hash of a compiled vocabulary's first characters.
template <class Chars>
consteval hash_choice choose_hash(std::span<const vocabulary_entry> entries) {
  const auto keys = keys_of(entries);
  std::uint32_t codes[MAX_FIRST_CHARACTERS] = {};
  std::size_t n = 0;
  for (const vocabulary_entry& entry : keys) {
    const std::uint32_t code = code_of(entry.key.substr(0, first_width<Chars>(entry.key)));
    bool seen = false;
    for (std::size_t i = 0; i < n; ++i) {
      seen = seen || codes[i] == code;
    }
    if (!seen) {
      if (n == std::size(codes)) {
        too_many_first_characters();
      }
      codes[n++] = code;
    }
  }
  bool taken[std::size_t{1} << MAX_HASH_BITS] = {};
  const hash_choice hash = find_hash(codes, n, taken);
  if (hash.bits == 0) {
    no_perfect_hash_found_for_the_first_characters();
  }
  return hash;
}

// The replacements, each first character that is no key alone, and room
// to read the last of them in a 32-byte step.
template <class Chars>
constexpr std::size_t pool_size(std::span<const vocabulary_entry> entries) {
  std::size_t size = MAX_REPLACEMENT;
  const auto keys = keys_of(entries);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    size += keys[i].replacement.size();
    const std::string_view first = keys[i].key.substr(0, first_width<Chars>(keys[i].key));
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) {
      seen = seen || keys[j].key.starts_with(first);
    }
    size += seen ? 0 : first.size();
  }
  return size;
}

// Positions whose first bytes may begin a key, for a byte-shuffle test:
// each of the first NIBBLE_BYTES bytes of a key's first character gives, by
// its high and by its low four bits, a set of buckets; a position passes
// when some bucket is in all of the sets.  A bucket stands for a few
// characters, so a little more than they passes.  There are two sets of
// buckets: one for the first characters that are keys alone, and one for
// the others, whose keys go on, where the last byte of the next character
// (at next_at) gives one more pair of sets: such a bucket passes only where
// that byte may end the second character of one of its keys, so that a で
// or a の followed by a character that no key goes on with is not marked.
inline constexpr std::size_t NIBBLE_BYTES = 3;
inline constexpr std::size_t BUCKETS = 8;

struct nibble_tables {
  std::uint8_t high[NIBBLE_BYTES][16];
  std::uint8_t low[NIBBLE_BYTES][16];
  std::uint8_t next_high[16];  // in `alone`, every bucket for every byte
  std::uint8_t next_low[16];
  bool used;  // some bucket holds a character
};

struct first_character_tables {
  nibble_tables alone;  // first characters that are keys alone
  nibble_tables pairs;  // the others
  std::size_t bytes;    // how many of the first bytes are tested
  std::size_t next_at;  // where the next character's last byte lies
};

template <std::size_t Keys, std::size_t Slots, std::size_t Pool>
struct index_tables {
  first_character_tables nibbles;
  indexed_key keys[Keys == 0 ? 1 : Keys];
  // By slot: the character's bytes, the first in the low byte (NO_CODE in
  // an empty slot); a bit for each second character of its longer keys, by
  // filter_bit (when the text's next character has no bit set, no longer
  // key can match; a set bit lets a few other characters through too, and
  // the keys decide); the rest of what the slot says.
  std::uint32_t codes[Slots];
  std::uint64_t seconds[Slots];
  first_char_slot slots[Slots];
  char pool[Pool];
  byte_pair_ranges groups[MAX_GROUPS];
  std::size_t group_count;
  std::size_t longest;              // bytes of the longest key
  std::size_t longest_replacement;  // bytes of the longest replacement
};

// Keys in the order the lookup tries them: by first character, and the
// longest first among those that share it, so that the first key that
// matches is the longest.
template <class Chars>
constexpr bool tried_before(const vocabulary_entry& a, const vocabulary_entry& b) {
  const auto fa = code_of(a.key.substr(0, first_width<Chars>(a.key)));
  const auto fb = code_of(b.key.substr(0, first_width<Chars>(b.key)));
  return fa != fb ? fa < fb : a.key.size() > b.key.size();
}

// What keeps a key out of an index: nothing, or the rule it breaks.
enum class key_fault { none, first_width, character_width, too_long, nul_cr_or_lf };

// The checks on each key that the lookup relies on, `width` the bytes of
// the first key's first character.
template <class Chars>
constexpr key_fault check_key(const vocabulary_entry& entry, std::size_t width) {
  if (first_width<Chars>(entry.key) != width || width < 2) {
    return key_fault::first_width;
  }
  for (std::size_t i = 0; i < entry.key.size(); i += width) {
    if (Chars::at(entry.key, i).width != width) {
      return key_fault::character_width;
    }
  }
  if (entry.key.size() - width > MAX_KEY_TAIL || entry.replacement.size() > MAX_REPLACEMENT) {
    return key_fault::too_long;
  }
  for (const char c : entry.key) {
    // NUL pads the end of a line, CR and LF end lines: no key may hold them.
    if (c == '\0' || c == '\n' || c == '\r') {
      return key_fault::nul_cr_or_lf;
    }
  }
  return key_fault::none;
}

// Stops the compilation of a compiled vocabulary whose key breaks a rule.
constexpr void stop_on(key_fault fault) {
  switch (fault) {
    case key_fault::none:
      break;
    case key_fault::first_width:
      every_key_must_start_with_a_character_of_one_width_two_bytes_or_more();
      break;
    case key_fault::character_width:
      every_character_of_every_key_must_be_as_wide_as_the_first();
      break;
    case key_fault::too_long:
      a_key_or_replacement_is_too_long_for_the_lookup();
      break;
    case key_fault::nul_cr_or_lf:
      a_key_holds_nul_cr_or_lf();
      break;
  }
}

// The pair ranges: a group for each of the first bytes that begin the most
// keys, and one more for all the others, whose test is looser (it lets more
// positions through to the lookup), never wrong.
template <class Tables>
constexpr void group_pairs(std::span<const vocabulary_entry> keys, Tables& t) {
  std::size_t count[256] = {};
  std::size_t distinct = 0;
  for (const vocabulary_entry& entry : keys) {
    distinct += count[static_cast<std::uint8_t>(entry.key[0])]++ == 0;
  }
  const std::size_t owned = distinct <= MAX_GROUPS ? distinct : MAX_GROUPS - 1;
  t.group_count = distinct <= MAX_GROUPS ? distinct : MAX_GROUPS;
  bool own[256] = {};
  for (std::size_t g = 0; g < owned; ++g) {
    std::size_t most = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      most = !own[b] && (own[most] || count[b] > count[most]) ? b : most;
    }
    own[most] = true;
  }
  std::size_t group_of[256] = {};  // 1 + the group, or 0 before the byte is seen
  std::size_t next_own = 0;
  bool started[MAX_GROUPS] = {};
  for (const vocabulary_entry& entry : keys) {
    const auto first = static_cast<std::uint8_t>(entry.key[0]);
    const auto second = static_cast<std::uint8_t>(entry.key[1]);
    if (group_of[first] == 0) {
      group_of[first] = own[first] ? ++next_own : MAX_GROUPS;
    }
    byte_pair_ranges& r = t.groups[group_of[first] - 1];
    if (!started[group_of[first] - 1]) {
      started[group_of[first] - 1] = true;
      r = {first, first, second, second};
    }
    r.first_lo = first < r.first_lo ? first : r.first_lo;
    r.first_hi = first > r.first_hi ? first : r.first_hi;
    r.second_lo = second < r.second_lo ? second : r.second_lo;
    r.second_hi = second > r.second_hi ? second : r.second_hi;
  }
}

// The buckets: one for each first character, with the last bytes of the
// characters that follow it in its longer keys (any byte, when the
// character alone is a key); then, while there are too many, the two whose
// union lets the fewest more positions through are merged.
struct nibble_bucket {
  std::uint16_t high[NIBBLE_BYTES];
  std::uint16_t low[NIBBLE_BYTES];
  std::uint16_t next_high;
  std::uint16_t next_low;
};

// The bits set in x, counted without the C runtime's helper that
// std::popcount calls where the processor has no instruction for it.
constexpr std::int64_t ones(std::uint16_t x) {
  std::int64_t n = 0;
  for (; x != 0; x = static_cast<std::uint16_t>(x & (x - 1))) {
    ++n;
  }
  return n;
}

// How many sequences of bytes a bucket lets through, of those that may
// occur: its next character's last byte counted among the last bytes of the
// keys' characters (`seen`'s), which is what text like the keys' has there.
constexpr std::int64_t passes(const nibble_bucket& x, std::size_t bytes,
                              const nibble_bucket& seen) {
  std::int64_t count = ones(static_cast<std::uint16_t>(x.next_high & seen.next_high)) *
                       ones(static_cast<std::uint16_t>(x.next_low & seen.next_low));
  for (std::size_t k = 0; k < bytes; ++k) {
    count *= ones(x.high[k]) * ones(x.low[k]);
  }
  return count;
}

constexpr nibble_bucket merged(const nibble_bucket& x, const nibble_bucket& y) {
  nibble_bucket m{};
  for (std::size_t k = 0; k < NIBBLE_BYTES; ++k) {
    m.high[k] = static_cast<std::uint16_t>(x.high[k] | y.high[k]);
    m.low[k] = static_cast<std::uint16_t>(x.low[k] | y.low[k]);
  }
  m.next_high = static_cast<std::uint16_t>(x.next_high | y.next_high);
  m.next_low = static_cast<std::uint16_t>(x.next_low | y.next_low);
  return m;
}

// Room for the work of making an index, too much for a stack at run time:
// the buckets of each first character, and what merging two would cost.
struct index_scratch {
  static constexpr std::size_t MANY = 64;  // buckets weighed pair by pair
  nibble_bucket all[MAX_FIRST_CHARACTERS];
  nibble_bucket alone[MAX_FIRST_CHARACTERS];
  nibble_bucket pairs[MAX_FIRST_CHARACTERS];
  std::int64_t own[MANY];
  std::int64_t more[MANY][MANY];
  bool taken[std::size_t{1} << MAX_HASH_BITS];
};

// Merges buckets until `target` are left, the pair that lets the fewest
// more through first.  What each pair would cost is kept, and only the
// merged bucket's pairs are weighed again, which keeps the compiler's
// evaluation short; beyond 64 buckets, neighbours by code alone are merged.
constexpr void merge_buckets(nibble_bucket* b, std::size_t& n, std::size_t target,
                             std::size_t bytes, const nibble_bucket& seen, index_scratch& s) {
  constexpr std::size_t MANY = index_scratch::MANY;
  while (n > target && n > MANY) {
    for (std::size_t i = 0; i < n; i += 2) {
      b[i / 2] = i + 1 < n ? merged(b[i], b[i + 1]) : b[i];
    }
    n = (n + 1) / 2;
  }
  std::int64_t(&own)[MANY] = s.own;
  std::int64_t(&more)[MANY][MANY] = s.more;
  // Boxes that overlap may cost less than both: never below zero.
  const auto weigh = [&](std::size_t i, std::size_t j) {
    const std::int64_t m = passes(merged(b[i], b[j]), bytes, seen) - own[i] - own[j];
    more[i][j] = m < 0 ? 0 : m;
    more[j][i] = more[i][j];
  };
  for (std::size_t i = 0; i < n; ++i) {
    own[i] = passes(b[i], bytes, seen);
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      weigh(i, j);
    }
  }
  while (n > target) {
    std::size_t best_i = 0;
    std::size_t best_j = 1;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (more[i][j] < more[best_i][best_j]) {
          best_i = i;
          best_j = j;
        }
      }
    }
    // The last bucket takes the place of the one merged away.
    b[best_i] = merged(b[best_i], b[best_j]);
    own[best_i] = passes(b[best_i], bytes, seen);
    --n;
    b[best_j] = b[n];
    own[best_j] = own[n];
    for (std::size_t k = 0; k < n; ++k) {
      more[best_j][k] = more[n][k];
      more[k][best_j] = more[k][n];
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (k != best_i) {
        weigh(best_i, k);
      }
    }
  }
}

// One first character's bucket: from each key that starts with it, the last
// byte of its second character, or any byte, for the character alone.
constexpr nibble_bucket bucket_of(std::string_view key, std::size_t bytes, std::size_t next_at) {
  nibble_bucket one{};
  for (std::size_t k = 0; k < bytes; ++k) {
    const auto byte = static_cast<std::uint8_t>(key[k]);
    one.high[k] = static_cast<std::uint16_t>(1u << (byte >> 4));
    one.low[k] = static_cast<std::uint16_t>(1u << (byte & 15));
  }
  if (key.size() > next_at) {
    const auto byte = static_cast<std::uint8_t>(key[next_at]);
    one.next_high = static_cast<std::uint16_t>(1u << (byte >> 4));
    one.next_low = static_cast<std::uint16_t>(1u << (byte & 15));
  } else {
    one.next_high = 0xFFFF;
    one.next_low = 0xFFFF;
  }
  return one;
}

constexpr bool same_first(const nibble_bucket& x, const nibble_bucket& y, std::size_t bytes) {
  bool same = true;
  for (std::size_t k = 0; k < bytes; ++k) {
    same = same && x.high[k] == y.high[k] && x.low[k] == y.low[k];
  }
  return same;
}

// Fills a set of tables from n buckets, at most BUCKETS.
constexpr void fill(nibble_tables& t, const nibble_bucket* b, std::size_t n, std::size_t bytes) {
  t.used = n > 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto bit = static_cast<std::uint8_t>(1u << i);
    for (std::size_t nibble = 0; nibble < 16; ++nibble) {
      for (std::size_t k = 0; k < bytes; ++k) {
        t.high[k][nibble] |= (b[i].high[k] >> nibble & 1) != 0 ? bit : 0;
        t.low[k][nibble] |= (b[i].low[k] >> nibble & 1) != 0 ? bit : 0;
      }
      t.next_high[nibble] |= (b[i].next_high >> nibble & 1) != 0 ? bit : 0;
      t.next_low[nibble] |= (b[i].next_low >> nibble & 1) != 0 ? bit : 0;
    }
  }
}

template <class Tables>
constexpr void bucket_first_characters(std::span<const vocabulary_entry> keys, std::size_t width,
                                       Tables& t, index_scratch& s) {
  const std::size_t bytes = width < NIBBLE_BYTES ? width : NIBBLE_BYTES;
  const std::size_t next_at = 2 * width - 1;
  t.nibbles.bytes = bytes;
  t.nibbles.next_at = next_at;
  // One bucket for each first character, then those that are keys alone
  // put apart from the others.
  nibble_bucket* const b = s.all;
  std::size_t n = 0;
  nibble_bucket seen{};
  for (const vocabulary_entry& entry : keys) {
    for (std::size_t end = width; end <= entry.key.size(); end += width) {
      const auto byte = static_cast<std::uint8_t>(entry.key[end - 1]);
      seen.next_high = static_cast<std::uint16_t>(seen.next_high | 1u << (byte >> 4));
      seen.next_low = static_cast<std::uint16_t>(seen.next_low | 1u << (byte & 15));
    }
    const nibble_bucket one = bucket_of(entry.key, bytes, next_at);
    std::size_t i = 0;
    while (i < n && !same_first(b[i], one, bytes)) {
      ++i;
    }
    if (i == n) {
      b[n++] = one;  // no more than the first characters, MAX_FIRST_CHARACTERS
    }
    b[i] = merged(b[i], one);
  }
  nibble_bucket* const alone = s.alone;
  nibble_bucket* const pairs = s.pairs;
  std::size_t alone_count = 0;
  std::size_t pair_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i].next_high == 0xFFFF && b[i].next_low == 0xFFFF) {
      alone[alone_count++] = b[i];
    } else {
      pairs[pair_count++] = b[i];
    }
  }
  merge_buckets(alone, alone_count, BUCKETS, bytes, seen, s);
  merge_buckets(pairs, pair_count, BUCKETS, bytes, seen, s);
  fill(t.nibbles.alone, alone, alone_count, bytes);
  fill(t.nibbles.pairs, pairs, pair_count, bytes);
}

// Fills an index's tables from its keys, each checked (check_key), in the
// order they are tried (`order`, their numbers in `keys`), by a hash that
// sends each of at most MAX_FIRST_CHARACTERS first characters to a slot
// of its own; the tables have room for the keys, 1 << hash.bits slots and
// the pool pool_size counts, and are zero but for `codes`, which this
// fills.  False when two first characters share a slot after all.
template <class Chars, class Tables>
constexpr bool fill_index(std::span<const vocabulary_entry> keys, const std::size_t* order,
                          hash_choice hash, Tables& t, index_scratch& scratch) {
  const std::size_t slots = std::size_t{1} << hash.bits;
  for (std::size_t s = 0; s < slots; ++s) {
    t.codes[s] = NO_CODE;
  }
  if (keys.empty()) {
    return true;
  }
  const std::size_t width = first_width<Chars>(keys[0].key);
  std::size_t pool = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const vocabulary_entry& entry = keys[order[k]];
    indexed_key& key = t.keys[k];
    const std::string_view tail = piece(entry.key, width, entry.key.size() - width);
    for (std::size_t i = 0; i < tail.size(); ++i) {
      key.tail[i] = static_cast<std::uint8_t>(tail[i]);
    }
    key.tail_mask = (std::uint32_t{1} << tail.size()) - 1;
    for (std::size_t i = 0; i < entry.key.size(); i += Chars::at(entry.key, i).width) {
      key.whole_prefixes |= std::uint32_t{1} << i;
    }
    key.whole_prefixes |= std::uint32_t{1} << entry.key.size();
    key.size = static_cast<std::uint8_t>(entry.key.size());
    key.replacement = static_cast<std::uint16_t>(pool);
    key.replacement_size = static_cast<std::uint8_t>(entry.replacement.size());
    for (const char c : entry.replacement) {
      t.pool[pool++] = c;
    }
    t.longest = t.longest > entry.key.size() ? t.longest : entry.key.size();
    if (entry.replacement.size() > t.longest_replacement) {
      t.longest_replacement = entry.replacement.size();
    }

    const std::uint32_t code = code_of(piece(entry.key, 0, width));
    const std::uint32_t s = (code * hash.multiplier) >> (32 - hash.bits);
    first_char_slot& slot = t.slots[s];
    if (t.codes[s] == NO_CODE) {
      t.codes[s] = code;
      slot.keys = static_cast<std::uint16_t>(k);
    } else if (t.codes[s] != code) {
      return false;
    }
    slot.longest = slot.longest > key.size ? slot.longest : key.size;
    if (key.size == width) {  // the last of its keys, the shortest
      slot.single = true;
      slot.single_replacement = key.replacement;
      slot.single_size = key.replacement_size;
    } else {
      ++slot.longer;
      const std::uint32_t second = code_of(piece(entry.key, width, width));
      t.seconds[s] |= std::uint64_t{1} << filter_bit(second, width);
    }
  }
  for (std::size_t s = 0; s < slots; ++s) {
    if (t.codes[s] != NO_CODE && !t.slots[s].single) {
      t.slots[s].single_replacement = static_cast<std::uint16_t>(pool);
      t.slots[s].single_size = static_cast<std::uint8_t>(width);
      for (std::size_t i = 0; i < width; ++i) {
        t.pool[pool++] = static_cast<char>(t.codes[s] >> (8 * i));
      }
    }
  }
  group_pairs(keys, t);
  bucket_first_characters(keys, width, t, scratch);
  return true;
}

template <class Chars, std::size_t Keys, std::size_t Slots, std::size_t Pool>
consteval index_tables<Keys, Slots, Pool> build_index(std::span<const vocabulary_entry> entries,
                                                      hash_choice hash) {
  const auto keys = keys_of(entries);
  index_tables<Keys, Slots, Pool> t{};
  const std::size_t width = keys.empty() ? 0 : first_width<Chars>(keys[0].key);
  // The keys in the order they are tried, as entry numbers.
  std::size_t order[Keys == 0 ? 1 : Keys] = {};
  for (std::size_t i = 0; i < Keys; ++i) {
    stop_on(check_key<Chars>(keys[i], width));
    std::size_t at = i;
    while (at > 0 && tried_before<Chars>(keys[i], keys[order[at - 1]])) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = i;
  }
  index_scratch scratch{};
  if (!fill_index<Chars>(keys, order, hash, t, scratch)) {
    two_first_characters_share_a_slot();
  }
  return t;
}

}  // namespace namari

#endif
