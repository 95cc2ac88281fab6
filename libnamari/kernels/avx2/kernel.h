// The AVX2 kernel: the scan's byte-shuffle test (index.h's nibble tables)
// marks the positions whose first bytes may begin a key, far more narrowly
// than SSE2's ranges can, 32 positions at a step; copies move 32 bytes.
// Keys are compared with SSE2's sixteen bytes.
//
// Each function here is compiled for AVX2, BMI1 and BMI2 (every processor
// with AVX2 has both BMIs): avx2.cpp calls them only once the processor is
// known to have them.  No 32-byte vector passes in or out of them, so that
// code built for any processor may call them too.
#ifndef NAMARI_LIBNAMARI_KERNELS_AVX2_KERNEL_H
#define NAMARI_LIBNAMARI_KERNELS_AVX2_KERNEL_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "libnamari/kernels/avx2/tables.h"
#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/sse2/bytes16.h"

#define NAMARI_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2")))

namespace namari::avx2 {

// (An index read at run time lies where malloc put it, which may not be a
// multiple of 32: the load needs no alignment, and still becomes the
// shuffle's operand.)
NAMARI_AVX2_TARGET inline __m256i row(const std::uint8_t (&bytes)[32]) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

NAMARI_AVX2_TARGET inline __m256i load32(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

NAMARI_AVX2_TARGET inline std::uint32_t bits(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// The buckets of `rows` that a byte is in, by its high and low four bits
// (`high` and `low`, each byte below 16).
NAMARI_AVX2_TARGET inline __m256i in_buckets(const std::uint8_t (&high_row)[32],
                                             const std::uint8_t (&low_row)[32], __m256i high,
                                             __m256i low) {
  return _mm256_and_si256(_mm256_shuffle_epi8(row(high_row), high),
                          _mm256_shuffle_epi8(row(low_row), low));
}

// The 32 positions at `at`, whose first bytes are `first`: those that may
// begin a key, and (with Leads) those that hold a lead byte.  Each byte is
// split into its four-bit halves once, for both sets of buckets.
// Compiled into the scan, and so into the converter's loops, where its
// constants stay in registers (the compiler, left to itself, may call it).
template <class Index, bool Leads>
NAMARI_AVX2_TARGET __attribute__((always_inline)) inline void scan32(const typename Index::data& ix,
                                                                     const char* at, __m256i first,
                                                                     std::uint32_t& marks,
                                                                     std::uint32_t& leads) {
  const scan_tables& t = ix.kernels.avx2;
  const __m256i nibble = row(t.nibble);
  __m256i alone = _mm256_set1_epi8(-1);
  __m256i pairs = _mm256_set1_epi8(-1);
  for (std::size_t k = 0; k < Index::nibble_bytes; ++k) {
    const __m256i v = k == 0 ? first : load32(at + k);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    const __m256i low = _mm256_and_si256(v, nibble);
    if (Leads && k == 0) {
      leads = bits(_mm256_shuffle_epi8(row(t.lead_high), high));
    }
    if constexpr (Index::alone_used) {
      alone = _mm256_and_si256(alone, in_buckets(t.alone.high[k], t.alone.low[k], high, low));
    }
    if constexpr (Index::pairs_used) {
      pairs = _mm256_and_si256(pairs, in_buckets(t.pairs.high[k], t.pairs.low[k], high, low));
    }
  }
  __m256i any = _mm256_setzero_si256();
  if constexpr (Index::alone_used) {
    any = alone;
  }
  if constexpr (Index::pairs_used) {
    const __m256i v = load32(at + Index::next_at);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    pairs = _mm256_and_si256(
        pairs, in_buckets(t.pairs.next_high, t.pairs.next_low, high, _mm256_and_si256(v, nibble)));
    any = _mm256_or_si256(any, pairs);
  }
  marks = ~bits(_mm256_cmpeq_epi8(any, _mm256_setzero_si256()));
}

// Thirty-two bytes moved at once.
struct bytes32 {
  static constexpr std::size_t size = 32;
  NAMARI_AVX2_TARGET static void move(const char* from, char* to) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), load32(from));
  }
  NAMARI_AVX2_TARGET static void zero(char* to) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_setzero_si256());
  }
};

struct kernel {
  using bytes16 = sse2::bytes16;
  using block = bytes32;

  template <class Index, bool Lfs, bool Half>
  NAMARI_AVX2_TARGET static chunk_bits scan(const typename Index::data& ix, const char* at) {
    constexpr bool leads = !Index::chars::self_synchronizing;
    chunk_bits c{0, 0, 0};
    const __m256i first[2] = {load32(at), Half ? _mm256_setzero_si256() : load32(at + 32)};
    if constexpr (Lfs) {
      const __m256i lf = row(ix.kernels.avx2.lf);
      c.lfs = bits(_mm256_cmpeq_epi8(first[0], lf));
      if constexpr (!Half) {
        c.lfs |= std::uint64_t{bits(_mm256_cmpeq_epi8(first[1], lf))} << 32;
      }
    }
    if (bits(_mm256_or_si256(first[0], first[1])) == 0) {
      return c;  // every key starts with a byte of 0x80 or above
    }
    if constexpr (Half) {
      std::uint32_t marks;
      std::uint32_t lead_bytes = 0;
      scan32<Index, leads>(ix, at, first[0], marks, lead_bytes);
      c.marks = marks;
      c.leads = lead_bytes;
      return c;
    }
    std::uint32_t marks[2];
    std::uint32_t lead_bytes[2] = {0, 0};
    scan32<Index, leads>(ix, at, first[0], marks[0], lead_bytes[0]);
    scan32<Index, leads>(ix, at + 32, first[1], marks[1], lead_bytes[1]);
    c.marks = marks[0] | std::uint64_t{marks[1]} << 32;
    c.leads = lead_bytes[0] | std::uint64_t{lead_bytes[1]} << 32;
    return c;
  }
};

}  // namespace namari::avx2

#endif
