// Sixteen bytes at a time with SSE2, which every x86-64 processor has (and
// WebAssembly's SIMD128, onto which emscripten maps these intrinsics).  The
// AVX2 kernel compares keys with it too.
#ifndef NAMARI_LIBNAMARI_KERNELS_SSE2_BYTES16_H
#define NAMARI_LIBNAMARI_KERNELS_SSE2_BYTES16_H

#include <emmintrin.h>

#include <cstdint>

namespace namari::sse2 {

struct bytes16 {
  __m128i v;

  static bytes16 load(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
  static bytes16 zeros() { return {_mm_setzero_si128()}; }
  void store(void* p) const { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

  // One bit for each byte, the first byte in bit 0: set where the byte's
  // top bit is (after a comparison: where it held).
  std::uint32_t bits() const { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }

  // Bytes equal to the other's, or within [lo, hi]: all ones, else zero.
  bytes16 equal(bytes16 other) const { return {_mm_cmpeq_epi8(v, other.v)}; }
  bytes16 equal(std::uint8_t byte) const {
    return {_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)))};
  }
  bytes16 within(std::uint8_t lo, std::uint8_t hi) const {
    const __m128i from_lo = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
    return {_mm_cmpeq_epi8(_mm_min_epu8(from_lo, span), from_lo)};
  }
  bytes16 operator|(bytes16 other) const { return {_mm_or_si128(v, other.v)}; }
  bytes16 operator&(bytes16 other) const { return {_mm_and_si128(v, other.v)}; }
};

}  // namespace namari::sse2

#endif
