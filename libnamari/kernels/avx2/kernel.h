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

#include "libnamari/index.h"
#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/sse2/bytes16.h"

#define NAMARI_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2")))

namespace namari::avx2 {

// The constants of the scan, as whole 32-byte rows: read from memory as
// operands, never built in registers at each call.  The nibble tables of
// index.h appear twice over, one copy for each 16-byte lane of a shuffle.
struct bucket_rows {
  alignas(32) std::uint8_t high[NIBBLE_BYTES][32];
  alignas(32) std::uint8_t low[NIBBLE_BYTES][32];
  alignas(32) std::uint8_t next_high[32];
  alignas(32) std::uint8_t next_low[32];
};

struct scan_tables {
  bucket_rows alone;
  bucket_rows pairs;
  alignas(32) std::uint8_t lead_high[32];  // 0x80 for the high four bits of a lead byte
  alignas(32) std::uint8_t nibble[32];     // 0x0F
  alignas(32) std::uint8_t lf[32];
};

constexpr void twice(bucket_rows& w, const nibble_tables& n) {
  for (std::size_t i = 0; i < 32; ++i) {
    for (std::size_t k = 0; k < NIBBLE_BYTES; ++k) {
      w.high[k][i] = n.high[k][i % 16];
      w.low[k][i] = n.low[k][i % 16];
    }
    w.next_high[i] = n.next_high[i % 16];
    w.next_low[i] = n.next_low[i % 16];
  }
}

template <class Index>
inline constexpr scan_tables tables = [] {
  scan_tables w{};
  twice(w.alone, Index::tables.nibbles.alone);
  twice(w.pairs, Index::tables.nibbles.pairs);
  for (std::size_t i = 0; i < 32; ++i) {
    const std::size_t h = i % 16;
    w.lead_high[i] = h == 0x8 || h == 0x9 || h == 0xE || h == 0xF ? 0x80 : 0;
    w.nibble[i] = 0x0F;
    w.lf[i] = '\n';
  }
  return w;
}();

NAMARI_AVX2_TARGET inline __m256i row(const std::uint8_t (&bytes)[32]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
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
template <class Index, bool Leads>
NAMARI_AVX2_TARGET inline void scan32(const char* at, __m256i first, std::uint32_t& marks,
                                      std::uint32_t& leads) {
  constexpr const auto& n = Index::tables.nibbles;
  constexpr const scan_tables& t = tables<Index>;
  const __m256i nibble = row(t.nibble);
  __m256i alone = _mm256_set1_epi8(-1);
  __m256i pairs = _mm256_set1_epi8(-1);
  for (std::size_t k = 0; k < n.bytes; ++k) {
    const __m256i v = k == 0 ? first : load32(at + k);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    const __m256i low = _mm256_and_si256(v, nibble);
    if (Leads && k == 0) {
      leads = bits(_mm256_shuffle_epi8(row(t.lead_high), high));
    }
    if constexpr (n.alone.used) {
      alone = _mm256_and_si256(alone, in_buckets(t.alone.high[k], t.alone.low[k], high, low));
    }
    if constexpr (n.pairs.used) {
      pairs = _mm256_and_si256(pairs, in_buckets(t.pairs.high[k], t.pairs.low[k], high, low));
    }
  }
  __m256i any = _mm256_setzero_si256();
  if constexpr (n.alone.used) {
    any = alone;
  }
  if constexpr (n.pairs.used) {
    const __m256i v = load32(at + n.next_at);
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
  NAMARI_AVX2_TARGET static chunk_bits scan(const char* at) {
    constexpr bool leads = !Index::chars::self_synchronizing;
    chunk_bits c{0, 0, 0};
    const __m256i first[2] = {load32(at), Half ? _mm256_setzero_si256() : load32(at + 32)};
    if constexpr (Lfs) {
      const __m256i lf = row(tables<Index>.lf);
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
      scan32<Index, leads>(at, first[0], marks, lead_bytes);
      c.marks = marks;
      c.leads = lead_bytes;
      return c;
    }
    std::uint32_t marks[2];
    std::uint32_t lead_bytes[2] = {0, 0};
    scan32<Index, leads>(at, first[0], marks[0], lead_bytes[0]);
    scan32<Index, leads>(at + 32, first[1], marks[1], lead_bytes[1]);
    c.marks = marks[0] | std::uint64_t{marks[1]} << 32;
    c.leads = lead_bytes[0] | std::uint64_t{lead_bytes[1]} << 32;
    return c;
  }
};

}  // namespace namari::avx2

#endif
