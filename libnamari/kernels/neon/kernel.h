// The NEON kernel, for every 64-bit ARM processor: the scan's byte-table
// test (index.h's nibble tables, looked up with TBL) marks the positions
// whose first bytes may begin a key, as narrowly as the AVX2 kernel does,
// sixteen positions at a step; copies move 32 bytes, as two registers.
//
// NEON has no instruction that gathers a bit from each byte, as x86's
// movemask does.  A comparison leaves each byte all ones or zero, so the
// bytes are ANDed with their bit's weight (1, 2, 4 ... 128 in each eight)
// and added pairwise until each eight bytes are one: three pairwise adds
// make the 64 bits of four vectors, or the sixteen of one.  Aarch64 has
// NEON on every processor, so the kernel needs no test of the processor.
#ifndef NAMARI_LIBNAMARI_KERNELS_NEON_KERNEL_H
#define NAMARI_LIBNAMARI_KERNELS_NEON_KERNEL_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "libnamari/index.h"
#include "libnamari/kernels/interface.h"

namespace namari::neon {

// Each byte's weight: its bit in the mask of its eight.
inline uint8x16_t weights() {
  static constexpr std::uint8_t w[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  return vld1q_u8(w);
}

// The bits of four comparisons, a bit for each byte, the first vector's
// first byte in bit 0.
inline std::uint64_t bits64(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
  const uint8x16_t w = weights();
  const uint8x16_t ab = vpaddq_u8(vandq_u8(a, w), vandq_u8(b, w));
  const uint8x16_t cd = vpaddq_u8(vandq_u8(c, w), vandq_u8(d, w));
  const uint8x16_t abcd = vpaddq_u8(ab, cd);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
}

// Sixteen bytes for the lookup's key comparisons and the exact copies.
struct bytes16 {
  uint8x16_t v;

  static bytes16 load(const void* p) { return {vld1q_u8(static_cast<const std::uint8_t*>(p))}; }
  static bytes16 zeros() { return {vdupq_n_u8(0)}; }
  void store(void* p) const { vst1q_u8(static_cast<std::uint8_t*>(p), v); }

  // One bit for each byte, the first byte in bit 0: set where the byte's
  // top bit is (after a comparison: where it held).
  std::uint32_t bits() const {
    const uint8x16_t top = vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7));
    uint8x16_t sums = vandq_u8(top, weights());
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
  }

  // Bytes equal to the other's: all ones, else zero.
  bytes16 equal(bytes16 other) const { return {vceqq_u8(v, other.v)}; }
  bytes16 equal(std::uint8_t byte) const { return {vceqq_u8(v, vdupq_n_u8(byte))}; }
  bytes16 operator|(bytes16 other) const { return {vorrq_u8(v, other.v)}; }
};

// Thirty-two bytes moved at once, in a pair of registers.
struct bytes32 {
  static constexpr std::size_t size = 32;
  static void move(const char* from, char* to) {
    const auto* f = reinterpret_cast<const std::uint8_t*>(from);
    auto* t = reinterpret_cast<std::uint8_t*>(to);
    const uint8x16_t a = vld1q_u8(f);
    const uint8x16_t b = vld1q_u8(f + 16);
    vst1q_u8(t, a);
    vst1q_u8(t + 16, b);
  }
  static void zero(char* to) {
    auto* t = reinterpret_cast<std::uint8_t*>(to);
    vst1q_u8(t, vdupq_n_u8(0));
    vst1q_u8(t + 16, vdupq_n_u8(0));
  }
};

// The lead bytes of Shift_JIS by their high four bits: 0x80-0x9F and
// 0xE0-0xFF.
inline constexpr std::uint8_t lead_high[16] = {0,    0,    0, 0, 0, 0, 0,    0,
                                               0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF};

// The buckets a byte is in, by its high and low four bits (`high` and
// `low`, each below 16), from index.h's sixteen-byte tables.
inline uint8x16_t in_buckets(const std::uint8_t (&high_table)[16],
                             const std::uint8_t (&low_table)[16], uint8x16_t high, uint8x16_t low) {
  return vandq_u8(vqtbl1q_u8(vld1q_u8(high_table), high), vqtbl1q_u8(vld1q_u8(low_table), low));
}

struct kernel {
  using bytes16 = neon::bytes16;
  using block = bytes32;

  template <class Index, bool Lfs, bool Half>
  static chunk_bits scan(const typename Index::data& ix, const char* at) {
    constexpr std::size_t vectors = Half ? 2 : 4;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(at);
    chunk_bits c{0, 0, 0};
    uint8x16_t v[4];
    for (std::size_t j = 0; j < 4; ++j) {
      v[j] = j < vectors ? vld1q_u8(bytes + 16 * j) : vdupq_n_u8(0);
    }
    if constexpr (Lfs) {
      const uint8x16_t lf = vdupq_n_u8('\n');
      c.lfs =
          bits64(vceqq_u8(v[0], lf), vceqq_u8(v[1], lf), vceqq_u8(v[2], lf), vceqq_u8(v[3], lf));
    }
    // Every key starts with a byte of 0x80 or above: text below it is passed.
    if (vmaxvq_u8(vorrq_u8(vorrq_u8(v[0], v[1]), vorrq_u8(v[2], v[3]))) < 0x80) {
      return c;
    }
    const first_character_tables& n = ix.tables.nibbles;
    uint8x16_t marks[4];
    uint8x16_t leads[4];
    for (std::size_t j = 0; j < 4; ++j) {
      marks[j] = vdupq_n_u8(0);
      leads[j] = vdupq_n_u8(0);
    }
    for (std::size_t j = 0; j < vectors; ++j) {
      uint8x16_t alone = vdupq_n_u8(0xFF);
      uint8x16_t pairs = vdupq_n_u8(0xFF);
      for (std::size_t k = 0; k < Index::nibble_bytes; ++k) {
        const uint8x16_t x = k == 0 ? v[j] : vld1q_u8(bytes + 16 * j + k);
        const uint8x16_t high = vshrq_n_u8(x, 4);
        const uint8x16_t low = vandq_u8(x, vdupq_n_u8(0x0F));
        if (!Index::chars::self_synchronizing && k == 0) {
          leads[j] = vqtbl1q_u8(vld1q_u8(lead_high), high);
        }
        if constexpr (Index::alone_used) {
          alone = vandq_u8(alone, in_buckets(n.alone.high[k], n.alone.low[k], high, low));
        }
        if constexpr (Index::pairs_used) {
          pairs = vandq_u8(pairs, in_buckets(n.pairs.high[k], n.pairs.low[k], high, low));
        }
      }
      uint8x16_t any = vdupq_n_u8(0);
      if constexpr (Index::alone_used) {
        any = alone;
      }
      if constexpr (Index::pairs_used) {
        const uint8x16_t x = vld1q_u8(bytes + 16 * j + Index::next_at);
        pairs = vandq_u8(pairs, in_buckets(n.pairs.next_high, n.pairs.next_low, vshrq_n_u8(x, 4),
                                           vandq_u8(x, vdupq_n_u8(0x0F))));
        any = vorrq_u8(any, pairs);
      }
      marks[j] = vtstq_u8(any, any);
    }
    c.marks = bits64(marks[0], marks[1], marks[2], marks[3]);
    if constexpr (!Index::chars::self_synchronizing) {
      c.leads = bits64(leads[0], leads[1], leads[2], leads[3]);
    }
    return c;
  }
};

}  // namespace namari::neon

#endif
