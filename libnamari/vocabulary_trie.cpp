#include "libnamari/vocabulary_trie.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace namari {
namespace {

// The bytes of `s` from `at`, at most n, as substr gives them but without
// its exception: the library reaches nothing of the C++ runtime.
std::string_view part(std::string_view s, std::size_t at, std::size_t n) {
  if (at > s.size()) {
    return {};
  }
  return {s.data() + at, std::min(n, s.size() - at)};
}

// The code of the character that starts at `at` in `key`.
template <encoding E>
std::uint32_t code_at(std::string_view key, std::size_t at) {
  return trie_code(key.data() + at, trie_width<E>(static_cast<unsigned char>(key[at])));
}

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
  return is_utf8(e) ? build_from<encoding::utf8>(table) : build_from<encoding::sjis>(table);
}

// The table is sorted by key, so the keys that share a prefix lie
// together, and the nodes (one for each prefix of a key) are counted from
// each key's characters beyond those it shares with the key before.  Each
// node is made with the keys that start with its prefix; when its turn
// comes, level by level, its children are made after the nodes made so
// far, one for each character that follows the prefix in those keys.
template <encoding E>
bool vocabulary_trie::build_from(const vocabulary_table& table) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    count += characters<E>(table.key(i)) -
             (i == 0 ? 0 : common_characters<E>(table.key(i - 1), table.key(i)));
  }
  // The keys of each node not yet expanded: rows [from, to), whose first
  // `depth` bytes are the node's prefix; and the code of its character.
  struct keys {
    std::uint32_t code;
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t depth;
  };
  heap_array<keys> pending;
  if (count > 0xFFFFFFFF || !nodes_.assign(count, trie_node{0, 0, 0, 0}) ||
      !codes_.assign(count + trie_view::SEARCH_WIDTH, 0) ||
      !pending.assign(count, keys{0, 0, 0, 0})) {
    return false;
  }
  pending[0] = {0, 0, static_cast<std::uint32_t>(table.size()), 0};
  std::size_t made = 1;
  for (std::size_t n = 0; n < made; ++n) {
    std::uint32_t from = pending[n].from;
    const std::uint32_t to = pending[n].to;
    const std::uint32_t depth = pending[n].depth;
    if (n != ROOT && table.key(from).size() == depth) {
      nodes_[n].row = from + 1;  // the key that is the prefix sorts first
      ++from;
    }
    nodes_[n].children = static_cast<std::uint32_t>(made);
    while (from < to) {
      // Every key here goes on past the prefix, whose end is a character
      // boundary in each; the characters there are the same where their
      // codes are.
      const std::size_t width = trie_width<E>(static_cast<unsigned char>(table.key(from)[depth]));
      const std::uint32_t child = code_at<E>(table.key(from), depth);
      std::uint32_t after = from + 1;
      while (after < to && code_at<E>(table.key(after), depth) == child) {
        ++after;
      }
      if (made == count) {
        return false;  // not as the count says: the table is not sorted
      }
      pending[made++] = {child, from, after, static_cast<std::uint32_t>(depth + width)};
      nodes_[n].next |= std::uint32_t{1} << trie_view::filter_bit(child);
      from = after;
    }
    nodes_[n].count = static_cast<std::uint32_t>(made - nodes_[n].children);
    // Children in the order of their codes, for the search.
    std::sort(&pending[nodes_[n].children], &pending[0] + made,
              [](const keys& a, const keys& b) { return a.code < b.code; });
    for (std::size_t c = nodes_[n].children; c < made; ++c) {
      codes_[c] = pending[c].code;
    }
  }
  // The entry of a character that begins no key gives the root: no key,
  // and no character that may follow.
  nodes_[ROOT].next = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto first = static_cast<unsigned char>(table.key(i)[0]);
    lowest_first_ = first < lowest_first_ ? first : lowest_first_;
    highest_first_ = first > highest_first_ ? first : highest_first_;
    longest_ = table.key(i).size() > longest_ ? table.key(i).size() : longest_;
  }
  return index_first_characters<E>(table);
}

namespace {

// The pages shared by the positions where no key starts, by how far the
// next character starts, and whether the position's first byte is outside
// the range of the keys' first bytes; SLOW sends the lookup to the root's
// children.
enum : std::uint16_t { SLOW, STEP1, STEP2, STEP3, OUT1, OUT2, OUT3, SHARED_PAGES };

bool continuation(std::size_t b) {
  return b >= 0x80 && b <= 0xBF;
}

// The shared page for a position whose first bytes are b0 and, in UTF-8,
// b1; `out` when b0 is a byte the converter may pass over in a run.
template <encoding E>
std::uint16_t shared_page(std::size_t b0, std::size_t b1, bool out) {
  std::uint16_t step = STEP1;
  if constexpr (E == encoding::utf8) {
    if (b0 >= 0xC2 && b0 <= 0xF4 && continuation(b1)) {
      const std::size_t width = trie_width<E>(static_cast<unsigned char>(b0));
      step = width == 2 ? STEP2 : width == 3 ? STEP3 : SLOW;
    }
  } else {
    step = trie_width<E>(static_cast<unsigned char>(b0)) == 2 ? STEP2 : STEP1;
  }
  return out && step != SLOW ? static_cast<std::uint16_t>(step - STEP1 + OUT1) : step;
}

// A shared page's entry for the byte after those.
std::uint32_t shared_entry(std::uint16_t page, std::size_t after) {
  switch (page) {
    case STEP1:
      return 1;
    case STEP2:
      return 2;
    case STEP3:
      return continuation(after) ? 3 : 1;
    case SLOW:
      return trie_view::FURTHER;
    default:
      return trie_view::FURTHER | shared_entry(page - OUT1 + STEP1, after);
  }
}

}  // namespace

// Gives each first bytes of a key's first character that choose a page a
// page of its own (a character shorter than them, whatever bytes follow
// it), made from the shared page it replaces; then puts each first
// character's entry into its page: into the entry of its byte after those,
// or when it has none, into every entry.
template <encoding E>
bool vocabulary_trie::index_first_characters(const vocabulary_table& table) {
  static constexpr std::size_t chosen = trie_view::PAGE_BYTES<E>;
  constexpr std::size_t tops = std::size_t{1} << (8 * chosen);
  if (!first_pages_.assign(tops, SLOW)) {
    return false;
  }
  // The bytes the converter passes over in runs: in UTF-8 any outside
  // the range of the keys' first bytes, in Shift_JIS those below 0x80 when
  // no key begins there.
  const auto out = [this](std::size_t b0) {
    if (E == encoding::sjis && (lowest_first_ < 0x80 || b0 >= 0x80)) {
      return false;
    }
    return b0 < lowest_first_ || b0 > highest_first_;
  };
  for (std::size_t b0 = 0; b0 < 256; ++b0) {
    for (std::size_t b1 = 0; b1 < tops >> 8; ++b1) {
      first_pages_[trie_view::top_of(b0, b1)] = shared_page<E>(b0, b1, out(b0));
    }
  }
  // The shared page each page of its own replaced.
  heap_array<std::uint16_t> replaced;
  for (std::uint16_t page = 0; page < SHARED_PAGES; ++page) {
    if (!replaced.push_back(page)) {
      return false;
    }
  }
  // The first place of the top table whose first bytes are the key's
  // first character's (or some of it), how many there are, and how far
  // apart: a character shorter than the bytes has a place for each byte
  // after it.
  struct places {
    std::size_t first;
    std::size_t count;
    std::size_t apart;
  };
  const auto places_of = [](std::string_view key, std::size_t width) {
    const auto b0 = static_cast<unsigned char>(key[0]);
    if (chosen == 1) {
      return places{b0, 1, 1};
    }
    return width == 1 ? places{trie_view::top_of(b0, 0), 256, trie_view::top_of(0, 1)}
                      : places{trie_view::top_of(b0, static_cast<unsigned char>(key[1])), 1, 1};
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view key = table.key(i);
    const std::size_t width = trie_width<E>(static_cast<unsigned char>(key[0]));
    const places at = places_of(key, width);
    if (width > chosen + 1 || first_pages_[at.first] >= SHARED_PAGES) {
      continue;  // a four-byte character of UTF-8, or a page already its own
    }
    if (replaced.size() > 0xFFFF || !replaced.push_back(first_pages_[at.first])) {
      return false;
    }
    for (std::size_t j = 0; j < at.count; ++j) {
      first_pages_[at.first + j * at.apart] = static_cast<std::uint16_t>(replaced.size() - 1);
    }
  }
  if (!first_entries_.assign(replaced.size() << 8, 0)) {
    return false;
  }
  for (std::size_t page = 0; page < SHARED_PAGES; ++page) {
    for (std::size_t after = 0; after < 256; ++after) {
      first_entries_[page << 8 | after] = shared_entry(replaced[page], after);
    }
  }
  for (std::size_t page = SHARED_PAGES; page < replaced.size(); ++page) {
    std::memcpy(&first_entries_[page << 8], &first_entries_[std::size_t{replaced[page]} << 8],
                256 * sizeof first_entries_[0]);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view key = table.key(i);
    const std::size_t width = trie_width<E>(static_cast<unsigned char>(key[0]));
    if (width > chosen + 1 || (i > 0 && part(table.key(i - 1), 0, width) == part(key, 0, width))) {
      continue;  // a four-byte character of UTF-8, or a first character met already
    }
    const std::uint32_t n = view().child(ROOT, trie_code(key.data(), width));
    const std::uint32_t entry = n << 3 | static_cast<std::uint32_t>(width);
    const std::size_t page = std::size_t{first_pages_[places_of(key, width).first]} << 8;
    if (width > chosen) {
      first_entries_[page | static_cast<unsigned char>(key[chosen])] = entry;
    } else {
      for (std::size_t after = 0; after < 256; ++after) {
        first_entries_[page | after] = entry;
      }
    }
  }
  return true;
}

}  // namespace namari
