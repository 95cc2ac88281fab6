// The index of a vocabulary read at run time: a trie of its keys by
// character, its nodes in one array, level by level, so that a node's
// children lie side by side, sorted by their codes.  A child is found
// among them by halving with no branch, then by comparing the last eight
// at once (an only child alone); each node keeps a one-word filter of the
// characters that may follow it, so that most steps that fail do so
// without a search.  The keys come sorted, so it is built in one pass
// over them, a level at a time.
//
// Every character of a text is looked up as a key's first, so that lookup
// takes two loads and no test of the bytes: a table by a position's first
// two bytes (one in Shift_JIS) gives a page, and the page, by the byte
// after them, an entry: the character's bytes and its node, or the root
// where it begins no key.  The node's row is the key the character alone
// is, and its filter, by the next character, settles most characters with
// no branch on whether they begin a key.  Only a byte below or above every
// key's first byte (where a run of such may be passed over) and a
// four-byte character of UTF-8 are marked to be looked at further.  Pages
// that hold no key's first character are shared, one for each such kind
// of entry.
// A character at the line's end is looked up among the root's children.
//
// The longest key at a position is found by walking from the root, one
// character of the text at a time, for as long as a node follows: at most
// as many steps as the longest key has characters, each one look into the
// first characters' table or one search of a node's children (at most 21
// comparisons, for no node has more than 1,000,000 children).  So a text
// of n bytes takes at most n times the longest key's length in bytes
// steps, whatever the vocabulary, and no step allocates.
#ifndef NAMARI_LIBNAMARI_VOCABULARY_TRIE_H
#define NAMARI_LIBNAMARI_VOCABULARY_TRIE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "libnamari/heap_array.h"
#include "libnamari/vocabulary_file.h"

namespace namari {

// A node; its character's code is in an array of its own, by its number,
// so that a node's children's codes lie together.
struct trie_node {
  std::uint32_t row;       // 1 + the row of the key that ends here, or 0
  std::uint32_t children;  // the number of the first child
  std::uint32_t count;     // of children
  std::uint32_t next;      // a bit for each child, by its filter bit
};

// Bytes of the character whose first byte is `b`, as the trie counts
// them: in UTF-8 by the leading ones (a byte that starts no valid sequence
// never begins a key's character, so its width does not matter); in
// Shift_JIS 2 for a lead byte.
template <encoding E>
constexpr std::size_t trie_width(unsigned char b) {
  if constexpr (E == encoding::utf8) {
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  } else {
    return (b >= 0x80 && b <= 0x9F) || b >= 0xE0 ? 2 : 1;
  }
}

// What the converter needs of a character by its first byte, looked up
// once: its width, the mask of its bytes in a four-byte load, and, in
// UTF-8, the mask and the bits of the continuation bytes that make its
// bytes after the first no key's start.
struct lead_byte {
  std::uint32_t mask;
  std::uint32_t continuation_mask;
  std::uint32_t continuation;
  std::uint32_t width;
};

template <encoding E>
constexpr std::array<lead_byte, 256> make_lead_bytes() {
  std::array<lead_byte, 256> t{};
  for (std::size_t b = 0; b < 256; ++b) {
    const auto width = static_cast<std::uint32_t>(trie_width<E>(static_cast<unsigned char>(b)));
    const std::uint32_t mask = ~std::uint32_t{0} >> (32 - 8 * width);
    t[b] = {mask, E == encoding::utf8 ? 0xC0C0C000 & mask : 0,
            E == encoding::utf8 ? 0x80808000 & mask : 0, width};
  }
  return t;
}

template <encoding E>
inline constexpr std::array<lead_byte, 256> lead_bytes = make_lead_bytes<E>();

// The trie as the converter reads it: plain pointers, copied into the
// converter's own variables, so that its writes to the output (which may
// alias anything) do not make it load them again.
struct trie_view {
  static constexpr std::uint32_t ROOT = 0;  // also no node, for it is no one's child

  const trie_node* nodes;
  const std::uint32_t* codes;          // by node
  const std::uint16_t* first_pages;    // by a position's first bytes (PAGE_BYTES)
  const std::uint32_t* first_entries;  // 256 a page, by the byte after them

  // A character's bit in its parent's filter: the top five bits of its
  // code times an odd constant, which every byte of the code reaches, so
  // that the characters of a block of the encoding spread over the bits.
  static unsigned filter_bit(std::uint32_t code) { return (code * 0x9E3779B1u) >> 27; }
  // Whether the character may follow the node: false for most that do not.
  static bool may_follow(const trie_node& parent, std::uint32_t code) {
    return (parent.next >> filter_bit(code) & 1) != 0;
  }

  const trie_node& node(std::uint32_t n) const { return nodes[n]; }

  // The number of the node for the character `code` after node `parent`,
  // or ROOT when there is none.
  std::uint32_t child(std::uint32_t parent, std::uint32_t code) const {
    if (parent != ROOT && !may_follow(nodes[parent], code)) {
      return ROOT;
    }
    return search(nodes[parent], code);
  }

  // The same after a node that is not the root, whose filter always counts.
  std::uint32_t child_of(std::uint32_t parent, std::uint32_t code) const {
    if (!may_follow(nodes[parent], code)) {
      return ROOT;
    }
    return search(nodes[parent], code);
  }

  // The children compared at once at the end of a search; the codes array
  // has SEARCH_WIDTH more codes after its last, so that any node's
  // children, even none at the array's end, may be read as many.
  static constexpr std::uint32_t SEARCH_WIDTH = 8;

  // A bit for each of the SEARCH_WIDTH codes from `first` on that is `code`.
  static unsigned equal_codes(const std::uint32_t* first, std::uint32_t code) {
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(code));
    unsigned equal = 0;
    for (std::uint32_t i = 0; i < SEARCH_WIDTH; i += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
      equal |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, c))))
               << i;
    }
    return equal;
#else
    unsigned equal = 0;
    for (std::uint32_t i = 0; i < SEARCH_WIDTH; ++i) {
      equal |= static_cast<unsigned>(first[i] == code) << i;
    }
    return equal;
#endif
  }

  // The child of `n` for the character `code`, or ROOT.  No branch depends
  // on the codes, which the text makes unpredictable: the halving keeps,
  // with a conditional move, the part whose first code is at most `code`,
  // and the last few codes are compared all at once.
  std::uint32_t search(const trie_node& n, std::uint32_t code) const {
    const std::uint32_t* first = codes + n.children;
    std::uint32_t count = n.count;
    // Most nodes deep in the trie have one child: compared alone, a step of
    // a long walk waits for no vector.
    if (count == 1) {
      return *first == code ? n.children : ROOT;
    }
    // Either half keeps count - half codes, all of them n's children, and
    // the one that may equal `code` among them.
    while (count > SEARCH_WIDTH) {
      const std::uint32_t half = count / 2;
      first = first[half] <= code ? first + half : first;
      count -= half;
    }
    const unsigned equal = equal_codes(first, code) & ((1u << count) - 1);
    if (equal == 0) {
      return ROOT;
    }
    return static_cast<std::uint32_t>(first - codes) +
           static_cast<std::uint32_t>(__builtin_ctz(equal));
  }

  // A node found for a key's first character, and the character's bytes;
  // or ROOT and the bytes to move on by.
  struct first_character {
    std::uint32_t node;
    std::size_t bytes;
  };

  // The bytes of a position that choose its page: two in UTF-8, one in
  // Shift_JIS; the byte after them chooses the entry.
  template <encoding E>
  static constexpr std::size_t PAGE_BYTES = E == encoding::utf8 ? 2 : 1;

  // The place in first_pages of a position's first bytes, `b0` and in
  // UTF-8 `b1`: as a little-endian load of them reads, so that no swap of
  // the bytes is needed.
  static constexpr std::size_t top_of(std::size_t b0, std::size_t b1) {
    return b1 << 8 | b0;
  }

  // An entry of a page: the character's bytes, or the bytes to move on by
  // (BYTES); FURTHER when the entry does not settle the position: a byte
  // outside the range of the keys' first bytes (with the bytes to move on
  // by) or a character to be looked up among the root's children (with
  // none).  Without FURTHER, above those (>> 3), the node of the key's
  // first character that the position holds, or ROOT where it holds none:
  // the node's row is what the character alone is, and its filter tells
  // whether the next character may go on.
  static constexpr std::uint32_t BYTES = 3;
  static constexpr std::uint32_t FURTHER = 4;

  // The entry for the position `p`, which has at least PAGE_BYTES + 1
  // bytes of its line.
  template <encoding E>
  std::uint32_t first_entry(const char* p) const {
    std::size_t top = static_cast<unsigned char>(p[0]);
    if constexpr (E == encoding::utf8) {
      top = top_of(top, static_cast<unsigned char>(p[1]));
    }
    return first_entries[std::size_t{first_pages[top]} << 8 |
                         static_cast<unsigned char>(p[PAGE_BYTES<E>])];
  }
};

class vocabulary_trie {
 public:
  static constexpr std::uint32_t ROOT = trie_view::ROOT;

  // False when memory ran out.
  bool build(encoding e, const vocabulary_table& table);

  trie_view view() const {
    return {nodes_.data(), codes_.data(), first_pages_.data(), first_entries_.data()};
  }

  // The lowest and highest byte that begins a key.
  unsigned char lowest_first() const { return lowest_first_; }
  unsigned char highest_first() const { return highest_first_; }

  std::size_t longest() const { return longest_; }
  std::size_t allocated() const {
    return nodes_.allocated() + codes_.allocated() + first_pages_.allocated() +
           first_entries_.allocated();
  }

 private:
  template <encoding E>
  bool build_from(const vocabulary_table& table);
  template <encoding E>
  bool index_first_characters(const vocabulary_table& table);

  heap_array<trie_node> nodes_;
  heap_array<std::uint32_t> codes_;
  heap_array<std::uint16_t> first_pages_;
  heap_array<std::uint32_t> first_entries_;
  unsigned char lowest_first_ = 0xFF;
  unsigned char highest_first_ = 0;
  std::size_t longest_ = 0;
};

// The code of the character of `width` bytes at `at`: its bytes, the first
// lowest.
inline std::uint32_t trie_code(const char* at, std::size_t width) {
  std::uint32_t code = 0;
  std::memcpy(&code, at, width);
  return code;
}

// A character of a text as the trie reads it: its code, and what its
// first byte says of it; width 0 when the line ends within it.
struct trie_char {
  std::uint32_t code;
  std::size_t width;
  const lead_byte* lead;
};

template <encoding E>
trie_char trie_char_at(const char* p, const char* end) {
  const lead_byte& lead = lead_bytes<E>[static_cast<unsigned char>(*p)];
  if (end - p >= 4) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, p, 4);
    return {bytes & lead.mask, lead.width, &lead};
  }
  if (lead.width > static_cast<std::size_t>(end - p)) {
    return {0, 0, &lead};
  }
  return {trie_code(p, lead.width), lead.width, &lead};
}

// The bytes a position that begins no key moves on by: in Shift_JIS the
// character; in UTF-8 the lead byte and the continuation bytes that follow
// it, which begin no key (the byte alone when they do not follow).
inline std::size_t step_over(trie_char c) {
  return (c.code & c.lead->continuation_mask) == c.lead->continuation ? c.width : 1;
}

// A character of four bytes, or one near the line's end, looked up among
// the root's children.
template <encoding E>
trie_view::first_character first_in_table(const trie_view& trie, const char* p, const char* end) {
  const trie_char c = trie_char_at<E>(p, end);
  if (c.width == 0) {
    return {trie_view::ROOT, 1};  // a character cut off by the line's end, which no key is
  }
  const std::uint32_t n = trie.child(trie_view::ROOT, c.code);
  return {n, n != trie_view::ROOT ? c.width : step_over(c)};
}

// What the trie finds where a character starts, in a line that ends at
// `end`: the longest key (its size and 1 + its row); or, when no key is
// there, the bytes copied as they stand (row 0): the rest of the line
// where it is the start of a key, else the first character.
struct trie_match {
  std::size_t size;
  std::uint32_t row;
};

// The walk on from `node`, the first character's, of `first` bytes at `at`.
// Compiled into the converter: most walks end at their first step, where
// the node's filter says that the next character follows no key.  Where
// no key ends on the way, the first character, as it stands.
template <encoding E>
__attribute__((always_inline)) inline trie_match longest_key_from(trie_view trie,
                                                                  std::uint32_t node,
                                                                  const char* at, std::size_t first,
                                                                  const char* end) {
  const char* p = at + first;
  trie_match best{first, trie.node(node).row};
  // While four bytes of the line are left, a character's code is the
  // masked load of them, with no test of its width against the line's end.
  while (end - p >= 4) {
    const lead_byte& lead = lead_bytes<E>[static_cast<unsigned char>(*p)];
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, p, 4);
    const std::uint32_t next = trie.child_of(node, bytes & lead.mask);
    if (next == trie_view::ROOT) {
      return best;
    }
    node = next;
    p += lead.width;
    if (trie.node(node).row != 0) {
      best = {static_cast<std::size_t>(p - at), trie.node(node).row};
    }
  }
  while (p < end) {
    const trie_char c = trie_char_at<E>(p, end);
    if (c.width == 0) {
      break;
    }
    const std::uint32_t next = trie.child_of(node, c.code);
    if (next == trie_view::ROOT) {
      return best;
    }
    node = next;
    p += c.width;
    if (trie.node(node).row != 0) {
      best = {static_cast<std::size_t>(p - at), trie.node(node).row};
    }
  }
  if (best.row == 0 && p == end) {
    return {static_cast<std::size_t>(end - at), 0};  // no key ends here, so one goes on
  }
  return best;
}

// What the trie finds at `p`, whose entry `entry` is not FURTHER, in a line
// that ends at `end`, four bytes or more after the character: the
// character alone, or, where its node's filter lets the next character
// follow, the walk from its node.  Most characters are settled by the
// filter, with no branch on whether they begin a key.
template <encoding E>
__attribute__((always_inline)) inline trie_match first_step(trie_view trie, std::uint32_t entry,
                                                            const char* p, const char* end) {
  const std::size_t bytes = entry & trie_view::BYTES;
  const std::uint32_t node = entry >> 3;
  const lead_byte& lead = lead_bytes<E>[static_cast<unsigned char>(p[bytes])];
  std::uint32_t next = 0;
  std::memcpy(&next, p + bytes, 4);
  if (!trie_view::may_follow(trie.node(node), next & lead.mask)) {
    return {bytes, trie.node(node).row};
  }
  return longest_key_from<E>(trie, node, p, bytes, end);
}

}  // namespace namari

#endif
