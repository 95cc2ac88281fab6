// The portable kernel's constants, made from an index's pair ranges
// (index.h), at compile time for a compiled vocabulary and once at load
// for one read at run time.
#ifndef NAMARI_LIBNAMARI_KERNELS_PORTABLE_TABLES_H
#define NAMARI_LIBNAMARI_KERNELS_PORTABLE_TABLES_H

#include <cstddef>
#include <cstdint>

#include "libnamari/index.h"

namespace namari::portable {

// For each byte, the groups of the pair ranges it is a first byte of, and
// those it is a second byte of, a bit for each: a pair may begin a key
// when they share one.
struct pair_tables {
  std::uint8_t first[256];
  std::uint8_t second[256];
};

constexpr pair_tables pair_tables_of(const byte_pair_ranges* groups, std::size_t count) {
  pair_tables p{};
  for (std::size_t g = 0; g < count; ++g) {
    for (std::size_t b = 0; b < 256; ++b) {
      if (b >= groups[g].first_lo && b <= groups[g].first_hi) {
        p.first[b] |= static_cast<std::uint8_t>(1u << g);
      }
      if (b >= groups[g].second_lo && b <= groups[g].second_hi) {
        p.second[b] |= static_cast<std::uint8_t>(1u << g);
      }
    }
  }
  return p;
}

}  // namespace namari::portable

#endif
