// The converter's scan 64 bytes at a time with AVX2, for processors that
// have it (picked when the converter runs): the byte-shuffle test of
// index.h marks the positions whose first bytes may begin a key, far more
// narrowly than SSE2's ranges can, at half the steps.
#ifndef NAMARI_CONVERT_SCAN_AVX2_H
#define NAMARI_CONVERT_SCAN_AVX2_H

#include <cstddef>
#include <cstdint>

#include "convert/index.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define NAMARI_AVX2 1
#define NAMARI_AVX2_TARGET __attribute__((target("avx2")))
#else
#define NAMARI_AVX2_TARGET
#endif

namespace namari {

// What the scan of 64 bytes finds: the positions that may begin a key and,
// for Shift_JIS, those that hold a lead byte.
struct chunk_bits {
  std::uint64_t marks;
  std::uint64_t leads;
  std::uint64_t lfs;
};

#ifdef NAMARI_AVX2

#ifndef NAMARI_NO_AVX2
inline bool have_avx2() {
  return __builtin_cpu_supports("avx2");
}
#else
inline bool have_avx2() {
  return false;
}  // a build to measure the SSE2 path with
#endif

// The nibble tables of index.h twice over, one copy for each 16-byte lane
// of a shuffle: read as they are, with no broadcast at each call.
struct wide_nibble_tables {
  alignas(32) std::uint8_t high[NIBBLE_BYTES][32];
  alignas(32) std::uint8_t low[NIBBLE_BYTES][32];
};

template <class Vocabulary>
inline constexpr wide_nibble_tables wide_nibbles = [] {
  constexpr const nibble_tables& nibbles = Vocabulary::tables.nibbles;
  wide_nibble_tables w{};
  for (std::size_t k = 0; k < NIBBLE_BYTES; ++k) {
    for (std::size_t i = 0; i < 32; ++i) {
      w.high[k][i] = nibbles.high[k][i % 16];
      w.low[k][i] = nibbles.low[k][i % 16];
    }
  }
  return w;
}();

template <class Vocabulary>
NAMARI_AVX2_TARGET inline __m256i buckets(__m256i v, std::size_t k) {
  constexpr const wide_nibble_tables& nibbles = wide_nibbles<Vocabulary>;
  const __m256i high_table = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.high[k]));
  const __m256i low_table = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.low[k]));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i low = _mm256_and_si256(v, nibble);
  return _mm256_and_si256(_mm256_shuffle_epi8(high_table, high),
                          _mm256_shuffle_epi8(low_table, low));
}

// Lead bytes, 0x80-0x9F and 0xE0-0xFF: with bit 5 flipped, exactly the
// bytes from 0xA0 to 0xDF, -96 to -33 as signed numbers.
NAMARI_AVX2_TARGET inline std::uint32_t lead_bits(__m256i v) {
  const __m256i flipped = _mm256_xor_si256(v, _mm256_set1_epi8(0x20));
  const __m256i lead = _mm256_and_si256(_mm256_cmpgt_epi8(flipped, _mm256_set1_epi8(-97)),
                                        _mm256_cmpgt_epi8(_mm256_set1_epi8(-32), flipped));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lead));
}

template <class Vocabulary, bool Leads, bool Lfs>
NAMARI_AVX2_TARGET chunk_bits scan_avx2(const char* at) {
  chunk_bits c{0, 0, 0};
  const __m256i first[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32))};
  if constexpr (Lfs) {
    const __m256i lf = _mm256_set1_epi8('\n');
    c.lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first[0], lf))) |
            std::uint64_t{
                static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first[1], lf)))}
                << 32;
  }
  if (_mm256_movemask_epi8(_mm256_or_si256(first[0], first[1])) == 0) {
    return c;  // every key starts with a byte of 0x80 or above
  }
  for (std::size_t half = 0; half < 2; ++half) {
    __m256i all = buckets<Vocabulary>(first[half], 0);
    for (std::size_t k = 1; k < Vocabulary::tables.nibbles.bytes; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * half + k));
      all = _mm256_and_si256(all, buckets<Vocabulary>(v, k));
    }
    const auto none = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(all, _mm256_setzero_si256())));
    c.marks |= std::uint64_t{~none} << (32 * half);
    if constexpr (Leads) {
      c.leads |= std::uint64_t{lead_bits(first[half])} << (32 * half);
    }
  }
  return c;
}

#else

inline bool have_avx2() {
  return false;
}

template <class Vocabulary, bool Leads, bool Lfs>
chunk_bits scan_avx2(const char*) {
  return {0, 0, 0};
}

#endif

}  // namespace namari

#endif
