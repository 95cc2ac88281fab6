// The converter's scan 64 bytes at a time with AVX2, for processors that
// have it (picked when the converter runs): the byte-shuffle test of
// index.h marks the positions whose first bytes may begin a key, far more
// narrowly than SSE2's ranges can, at half the steps.
#ifndef NAMARI_LIBNAMARI_SCAN_AVX2_H
#define NAMARI_LIBNAMARI_SCAN_AVX2_H

#include <cstddef>
#include <cstdint>

#include "libnamari/index.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define NAMARI_AVX2 1
// Every processor with AVX2 has BMI1 and BMI2 too, whose bit instructions
// the handling of marks uses.
#define NAMARI_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2")))
#else
#define NAMARI_AVX2_TARGET
#endif

namespace namari {

// What the scan of 64 bytes finds: the positions that may begin a key,
// for Shift_JIS those that hold a lead byte, and (when asked) the LFs.
struct chunk_bits {
  std::uint64_t marks;
  std::uint64_t leads;
  std::uint64_t lfs;
};

#ifdef NAMARI_AVX2

#ifndef NAMARI_NO_AVX2
inline bool have_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}
#else
inline bool have_avx2() {
  return false;
}  // a build to measure the SSE2 path with
#endif

// The constants of the scan, as whole 32-byte rows: read from memory as
// operands, never built in registers at each call.  The nibble tables of
// index.h appear twice over, one copy for each 16-byte lane of a shuffle.
struct avx2_scan_tables {
  alignas(32) std::uint8_t high[NIBBLE_BYTES][32];
  alignas(32) std::uint8_t low[NIBBLE_BYTES][32];
  alignas(32) std::uint8_t lead_high[32];  // 0x80 for the high four bits of a lead byte
  alignas(32) std::uint8_t nibble[32];     // 0x0F
  alignas(32) std::uint8_t lf[32];
};

template <class Vocabulary>
inline constexpr avx2_scan_tables avx2_tables = [] {
  constexpr const nibble_tables& nibbles = Vocabulary::tables.nibbles;
  avx2_scan_tables w{};
  for (std::size_t i = 0; i < 32; ++i) {
    for (std::size_t k = 0; k < NIBBLE_BYTES; ++k) {
      w.high[k][i] = nibbles.high[k][i % 16];
      w.low[k][i] = nibbles.low[k][i % 16];
    }
    // Lead bytes of Shift_JIS: 0x80-0x9F and 0xE0-0xFF.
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

NAMARI_AVX2_TARGET inline __m256i load32_avx2(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

NAMARI_AVX2_TARGET inline std::uint32_t bits(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// The 32 positions at `at`: those that may begin a key, and (when asked)
// those that hold a lead byte.
template <class Vocabulary, bool Leads>
NAMARI_AVX2_TARGET inline void scan32_avx2(const char* at, __m256i first, std::uint32_t& marks,
                                           std::uint32_t& leads) {
  constexpr const avx2_scan_tables& t = avx2_tables<Vocabulary>;
  const __m256i nibble = row(t.nibble);
  __m256i high = _mm256_and_si256(_mm256_srli_epi16(first, 4), nibble);
  __m256i all =
      _mm256_and_si256(_mm256_shuffle_epi8(row(t.high[0]), high),
                       _mm256_shuffle_epi8(row(t.low[0]), _mm256_and_si256(first, nibble)));
  if constexpr (Leads) {
    leads = bits(_mm256_shuffle_epi8(row(t.lead_high), high));
  }
  for (std::size_t k = 1; k < Vocabulary::tables.nibbles.bytes; ++k) {
    const __m256i v = load32_avx2(at + k);
    high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    all = _mm256_and_si256(all, _mm256_shuffle_epi8(row(t.high[k]), high));
    all = _mm256_and_si256(all, _mm256_shuffle_epi8(row(t.low[k]), _mm256_and_si256(v, nibble)));
  }
  marks = ~bits(_mm256_cmpeq_epi8(all, _mm256_setzero_si256()));
}

// Thirty-two bytes moved at once, where the converter copies text.  No
// vector passes in or out: code built without AVX may call these too (when
// it is not optimized, nothing is compiled into the AVX2 functions), and a
// 32-byte vector would travel differently there.
struct bytes32 {
  static constexpr std::size_t size = 32;
  NAMARI_AVX2_TARGET static void move(const char* from, char* to) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
  NAMARI_AVX2_TARGET static void zero(char* to) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_setzero_si256());
  }
};

// The 64 positions at `at`, or with `Half` the first 32 alone (the others
// left unmarked).
template <class Vocabulary, bool Leads, bool Lfs, bool Half>
NAMARI_AVX2_TARGET chunk_bits scan_avx2(const char* at) {
  chunk_bits c{0, 0, 0};
  const __m256i first[2] = {load32_avx2(at), Half ? _mm256_setzero_si256() : load32_avx2(at + 32)};
  if constexpr (Lfs) {
    const __m256i lf = row(avx2_tables<Vocabulary>.lf);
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
    std::uint32_t leads = 0;
    scan32_avx2<Vocabulary, Leads>(at, first[0], marks, leads);
    c.marks = marks;
    c.leads = leads;
    return c;
  }
  std::uint32_t marks[2];
  std::uint32_t leads[2] = {0, 0};
  scan32_avx2<Vocabulary, Leads>(at, first[0], marks[0], leads[0]);
  scan32_avx2<Vocabulary, Leads>(at + 32, first[1], marks[1], leads[1]);
  c.marks = marks[0] | std::uint64_t{marks[1]} << 32;
  c.leads = leads[0] | std::uint64_t{leads[1]} << 32;
  return c;
}

#else

inline bool have_avx2() {
  return false;
}

template <class Vocabulary, bool Leads, bool Lfs, bool Half>
chunk_bits scan_avx2(const char*) {
  return {0, 0, 0};
}

#endif

}  // namespace namari

#endif
