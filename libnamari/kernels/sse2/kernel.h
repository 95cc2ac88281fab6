// The SSE2 kernel: the scan tests each position's byte and the byte after
// it against the index's ranges of pairs that begin keys (index.h), sixteen
// positions at a time.
#ifndef NAMARI_LIBNAMARI_KERNELS_SSE2_KERNEL_H
#define NAMARI_LIBNAMARI_KERNELS_SSE2_KERNEL_H

#include <cstddef>
#include <cstdint>

#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/sse2/bytes16.h"

namespace namari::sse2 {

struct kernel {
  using bytes16 = sse2::bytes16;
  using block = block16<bytes16>;

  template <class Index, bool Lfs, bool Half>
  static chunk_bits scan(const typename Index::data& ix, const char* at) {
    constexpr std::size_t vectors = Half ? 2 : 4;
    chunk_bits c{0, 0, 0};
    bytes16 v[vectors];
    for (std::size_t j = 0; j < vectors; ++j) {
      v[j] = bytes16::load(at + 16 * j);
      if constexpr (Lfs) {
        c.lfs |= std::uint64_t{v[j].equal('\n').bits()} << (16 * j);
      }
    }
    // Every key starts with a byte of 0x80 or above: text below it is passed.
    bytes16 any = v[0] | v[1];
    if constexpr (!Half) {
      any = any | (v[2] | v[3]);
    }
    if (any.bits() == 0) {
      return c;
    }
    const auto& t = ix.tables;
    for (std::size_t j = 0; j < vectors; ++j) {
      const bytes16 next = bytes16::load(at + 16 * j + 1);
      bytes16 pairs = in_range(v[j], t.groups[0].first_lo, t.groups[0].first_hi) &
                      in_range(next, t.groups[0].second_lo, t.groups[0].second_hi);
      for (std::size_t g = 1; g < t.group_count; ++g) {
        pairs = pairs | (in_range(v[j], t.groups[g].first_lo, t.groups[g].first_hi) &
                         in_range(next, t.groups[g].second_lo, t.groups[g].second_hi));
      }
      c.marks |= std::uint64_t{pairs.bits()} << (16 * j);
      if constexpr (!Index::chars::self_synchronizing) {
        const std::uint32_t high = v[j].bits();
        const std::uint32_t single = v[j].within(0xA0, 0xDF).bits();
        c.leads |= std::uint64_t{high & ~single} << (16 * j);
      }
    }
    return c;
  }

 private:
  static bytes16 in_range(bytes16 v, std::uint8_t lo, std::uint8_t hi) {
    return lo == hi ? v.equal(lo) : v.within(lo, hi);
  }
};

}  // namespace namari::sse2

#endif
