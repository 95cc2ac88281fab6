// The portable kernel, for any processor: eight bytes at a time in 64-bit
// words.  Text below 0x80 is passed a word at a time; each byte of 0x80 or
// above is tested with its next byte in two tables of the index's ranges
// of pairs that begin keys (the SSE2 kernel's test, a byte at a time).
#ifndef NAMARI_LIBNAMARI_KERNELS_PORTABLE_KERNEL_H
#define NAMARI_LIBNAMARI_KERNELS_PORTABLE_KERNEL_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/portable/tables.h"

namespace namari::portable {

inline constexpr std::uint64_t ONES = 0x0101010101010101u;
inline constexpr std::uint64_t HIGH = 0x8080808080808080u;

inline std::uint64_t load64(const void* at) {
  std::uint64_t x;
  std::memcpy(&x, at, 8);
  return x;
}

// The top bit of each byte that is zero, the other bits clear; exact, where
// the shorter tricks mark some bytes after a zero too.
inline std::uint64_t zero_bytes(std::uint64_t x) {
  const std::uint64_t low7 = ~HIGH;
  return ~(((x & low7) + low7) | x | low7);
}

// The top bits of the eight bytes of a little-endian word, the first byte
// in bit 0: each lands in the top byte of the product at its own place.
inline std::uint32_t top_bits(std::uint64_t x) {
  return static_cast<std::uint32_t>((((x & HIGH) >> 7) * 0x0102040810204080u) >> 56);
}

// Sixteen bytes as two words; a comparison leaves the top bit of each byte
// that holds, the others clear.
struct bytes16 {
  std::uint64_t w[2];

  static bytes16 load(const void* p) {
    bytes16 r;
    std::memcpy(r.w, p, 16);
    return r;
  }
  static bytes16 zeros() { return {{0, 0}}; }
  void store(void* p) const { std::memcpy(p, w, 16); }

  std::uint32_t bits() const { return top_bits(w[0]) | top_bits(w[1]) << 8; }

  bytes16 equal(bytes16 other) const {
    return {{zero_bytes(w[0] ^ other.w[0]), zero_bytes(w[1] ^ other.w[1])}};
  }
  bytes16 equal(std::uint8_t byte) const {
    const std::uint64_t b = byte * ONES;
    return {{zero_bytes(w[0] ^ b), zero_bytes(w[1] ^ b)}};
  }
  bytes16 operator|(bytes16 other) const { return {{w[0] | other.w[0], w[1] | other.w[1]}}; }
};

struct kernel {
  using bytes16 = portable::bytes16;
  using block = block16<bytes16>;

  template <class Index, bool Lfs, bool Half>
  static chunk_bits scan(const typename Index::data& ix, const char* at) {
    constexpr std::size_t words = Half ? 4 : 8;
    chunk_bits c{0, 0, 0};
    std::uint64_t w[words];
    std::uint64_t any = 0;
    for (std::size_t j = 0; j < words; ++j) {
      w[j] = load64(at + 8 * j);
      any |= w[j];
      if constexpr (Lfs) {
        c.lfs |= std::uint64_t{top_bits(zero_bytes(w[j] ^ ('\n' * ONES)))} << (8 * j);
      }
    }
    // Every key starts with a byte of 0x80 or above: text below it is passed.
    if ((any & HIGH) == 0) {
      return c;
    }
    const pair_tables& p = ix.kernels.portable;
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    for (std::size_t j = 0; j < words; ++j) {
      std::uint64_t high = w[j] & HIGH;
      if constexpr (!Index::chars::self_synchronizing) {
        // A byte of 0x80 or above leads a character unless it is one of
        // 0xA0-0xDF, whose next two bits differ.
        const std::uint64_t single = (w[j] << 1) ^ (w[j] << 2);
        c.leads |= std::uint64_t{top_bits(high & ~single)} << (8 * j);
      }
      while (high != 0) {
        const std::size_t i = 8 * j + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        high &= high - 1;
        if ((p.first[bytes[i]] & p.second[bytes[i + 1]]) != 0) {
          c.marks |= std::uint64_t{1} << i;
        }
      }
    }
    return c;
  }
};

}  // namespace namari::portable

#endif
