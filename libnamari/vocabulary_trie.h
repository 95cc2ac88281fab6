// The index of a vocabulary read at run time: a trie of its keys by
// character, held in one open-addressing hash table whose slots are the
// trie's nodes.  A node is found from its parent and its character's
// bytes; each node keeps a one-word filter of the characters that may
// follow it, so that most steps that fail do so without a probe.  The
// nodes of the keys' first characters are also in a table indexed by the
// character's bytes, since every character of a text is looked up there:
// in Shift_JIS one entry for each code; in UTF-8 a page for each first two
// bytes, the pages that hold no first character all one page of zeros,
// and within a page an entry for each third byte (a first character of
// four bytes is looked for in the hash table).
//
// The longest key at a position is found by walking from the root, one
// character of the text at a time, for as long as a node follows: at most
// as many steps as the longest key has characters, each one look into the
// first characters' table or one probe of the hash table (a few slots at
// most: it is never more than half full).  So a text of n bytes takes at
// most n times the longest key's length in bytes steps, whatever the
// vocabulary, and no step allocates.
#ifndef NAMARI_LIBNAMARI_VOCABULARY_TRIE_H
#define NAMARI_LIBNAMARI_VOCABULARY_TRIE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "libnamari/heap_array.h"
#include "libnamari/vocabulary_file.h"

namespace namari {

struct trie_node {
  std::uint64_t id;    // the parent's number << 32 | the character's code; EMPTY when free
  std::uint64_t next;  // a bit for each child, by the child's filter bit
  std::uint32_t row;   // 1 + the row of the key that ends here, or 0
  std::uint32_t unused;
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
  static constexpr std::uint64_t EMPTY = ~std::uint64_t{0};
  static constexpr std::uint32_t ROOT = 0;

  const trie_node* nodes;
  const std::uint32_t* first_pages;  // UTF-8: by the first two bytes, page 0 empty
  const std::uint32_t* first_nodes;  // UTF-8: 64 a page, by the third byte; Shift_JIS: by code
  std::size_t mask;
  unsigned shift;

  static std::uint64_t hash(std::uint64_t id) { return id * 0x9E3779B97F4A7C15u; }
  unsigned filter_bit(std::uint64_t h) const { return (h >> (shift - 6)) & 63; }

  const trie_node& node(std::uint32_t n) const { return nodes[n - 1]; }

  // The number of the node for the character `code` after node `parent`,
  // or ROOT when there is none.
  std::uint32_t child(std::uint32_t parent, std::uint32_t code) const {
    const std::uint64_t id = std::uint64_t{parent} << 32 | code;
    const std::uint64_t h = hash(id);
    if (parent != ROOT && (nodes[parent - 1].next >> filter_bit(h) & 1) == 0) {
      return ROOT;
    }
    for (std::size_t s = h >> shift;; s = (s + 1) & mask) {
      const std::uint64_t at = nodes[s].id;
      if (at == id) {
        return static_cast<std::uint32_t>(s + 1);
      }
      if (at == EMPTY) {
        return ROOT;
      }
    }
  }

  // The node of the character `code` of `width` bytes as a key's first,
  // or ROOT when no key starts with it.
  template <encoding E>
  std::uint32_t first_child(std::uint32_t code, std::size_t width) const {
    std::uint32_t n = ROOT;
    if constexpr (E == encoding::utf8) {
      if (width == 4) {
        return child(ROOT, code);
      }
      n = first_nodes[first_pages[code & 0xFFFF] << 6 | (code >> 16 & 0x3F)];
    } else {
      n = first_nodes[code];
    }
    // Bytes that are no valid character may have the place of one that is.
    return n != ROOT && nodes[n - 1].id == code ? n : ROOT;
  }
};

class vocabulary_trie {
 public:
  static constexpr std::uint32_t ROOT = trie_view::ROOT;

  // False when memory ran out.
  bool build(encoding e, const vocabulary_table& table);

  trie_view view() const {
    return {nodes_.data(), first_pages_.data(), first_nodes_.data(), mask_, shift_};
  }

  // The lowest and highest byte that begins a key.
  unsigned char lowest_first() const { return lowest_first_; }
  unsigned char highest_first() const { return highest_first_; }

  std::size_t longest() const { return longest_; }
  std::size_t allocated() const {
    return nodes_.allocated() + first_pages_.allocated() + first_nodes_.allocated();
  }

 private:
  template <encoding E>
  bool build_from(const vocabulary_table& table);
  std::uint32_t insert(std::uint32_t parent, std::uint32_t code);
  template <encoding E>
  bool index_first_characters(const vocabulary_table& table);

  heap_array<trie_node> nodes_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  heap_array<std::uint32_t> first_pages_;
  heap_array<std::uint32_t> first_nodes_;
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

// What the trie finds where a character starts, in a line that ends at
// `end`: the longest key (its size and 1 + its row); or, when no key is
// there but the rest of the line is the start of one, the rest (row 0),
// which is copied as it stands; or nothing (size 0).
struct trie_match {
  std::size_t size;
  std::uint32_t row;
};

// The walk on from `node`, the first character's, of `first` bytes at `at`.
template <encoding E>
trie_match longest_key_from(trie_view trie, std::uint32_t node, const char* at, std::size_t first,
                            const char* end) {
  const char* p = at + first;
  trie_match best{0, 0};
  if (trie.node(node).row != 0) {
    best = {first, trie.node(node).row};
  }
  while (p < end) {
    const trie_char c = trie_char_at<E>(p, end);
    if (c.width == 0) {
      break;
    }
    const std::uint32_t next = trie.child(node, c.code);
    if (next == trie_view::ROOT) {
      return best;
    }
    node = next;
    p += c.width;
    if (trie.node(node).row != 0) {
      best = {static_cast<std::size_t>(p - at), trie.node(node).row};
    }
  }
  if (best.size == 0 && p == end) {
    return {static_cast<std::size_t>(end - at), 0};  // no key ends here, so one goes on
  }
  return best;
}

}  // namespace namari

#endif
