#include "libnamari/vocabulary_trie.h"

#include <bit>

namespace namari {
namespace {

template <encoding E>
std::size_t characters(std::string_view key) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < key.size(); i += trie_width<E>(static_cast<unsigned char>(key[i]))) {
    ++n;
  }
  return n;
}

// The characters the two keys start with alike.
template <encoding E>
std::size_t common_characters(std::string_view a, std::string_view b) {
  std::size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) {
    ++same;
  }
  // The characters that lie whole within the bytes alike.
  std::size_t n = 0;
  for (std::size_t i = 0; i < same;) {
    i += trie_width<E>(static_cast<unsigned char>(a[i]));
    n += i <= same;
  }
  return n;
}

}  // namespace

bool vocabulary_trie::build(encoding e, const vocabulary_table& table) {
  return e == encoding::utf8 ? build_from<encoding::utf8>(table)
                             : build_from<encoding::sjis>(table);
}

// The table is sorted by key, so the keys that share a prefix lie
// together, and the nodes (one for each prefix of a key but the empty one)
// are counted from each key's characters beyond those it shares with the
// key before.
template <encoding E>
bool vocabulary_trie::build_from(const vocabulary_table& table) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    count += characters<E>(table.key(i)) -
             (i == 0 ? 0 : common_characters<E>(table.key(i - 1), table.key(i)));
  }
  const auto bits = static_cast<unsigned>(std::bit_width(2 * count | 15));
  shift_ = 64 - bits;
  mask_ = (std::size_t{1} << bits) - 1;
  if (!nodes_.assign(mask_ + 1, trie_node{trie_view::EMPTY, 0, 0, 0})) {
    return false;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view key = table.key(i);
    const auto first = static_cast<unsigned char>(key[0]);
    lowest_first_ = first < lowest_first_ ? first : lowest_first_;
    highest_first_ = first > highest_first_ ? first : highest_first_;
    longest_ = key.size() > longest_ ? key.size() : longest_;
    std::uint32_t node = ROOT;
    for (std::size_t j = 0; j < key.size();) {
      const std::size_t width = trie_width<E>(static_cast<unsigned char>(key[j]));
      node = insert(node, trie_code(&key[j], width));
      j += width;
    }
    nodes_[node - 1].row = static_cast<std::uint32_t>(i + 1);
  }
  return index_first_characters<E>(table);
}

// In UTF-8, gives each first two bytes of a key's first character a page
// of its own, then puts each first character's node into its place; in
// Shift_JIS, puts each into its code's place.
template <encoding E>
bool vocabulary_trie::index_first_characters(const vocabulary_table& table) {
  std::size_t places = std::size_t{1} << 16;
  if constexpr (E == encoding::utf8) {
    if (!first_pages_.assign(std::size_t{1} << 16, 0)) {
      return false;
    }
    std::uint32_t pages = 1;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::size_t width = trie_width<E>(static_cast<unsigned char>(table.key(i)[0]));
      const std::uint32_t code = trie_code(table.key(i).data(), width);
      if (width < 4 && first_pages_[code & 0xFFFF] == 0) {
        first_pages_[code & 0xFFFF] = pages++;
      }
    }
    places = std::size_t{pages} << 6;
  }
  if (!first_nodes_.assign(places, ROOT)) {
    return false;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t width = trie_width<E>(static_cast<unsigned char>(table.key(i)[0]));
    const std::uint32_t code = trie_code(table.key(i).data(), width);
    if constexpr (E == encoding::utf8) {
      if (width < 4) {
        first_nodes_[first_pages_[code & 0xFFFF] << 6 | (code >> 16 & 0x3F)] =
            view().child(ROOT, code);
      }
    } else {
      first_nodes_[code] = view().child(ROOT, code);
    }
  }
  return true;
}

// The node for `code` after `parent`, made if it is not there yet.
std::uint32_t vocabulary_trie::insert(std::uint32_t parent, std::uint32_t code) {
  const std::uint64_t id = std::uint64_t{parent} << 32 | code;
  const std::uint64_t h = trie_view::hash(id);
  std::size_t s = h >> shift_;
  while (nodes_[s].id != id && nodes_[s].id != trie_view::EMPTY) {
    s = (s + 1) & mask_;
  }
  if (nodes_[s].id == trie_view::EMPTY) {
    nodes_[s].id = id;
    if (parent != ROOT) {
      nodes_[parent - 1].next |= std::uint64_t{1} << view().filter_bit(h);
    }
  }
  return static_cast<std::uint32_t>(s + 1);
}

}  // namespace namari
