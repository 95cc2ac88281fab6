// Sixteen bytes at a time: the few vector operations the converter's scan
// and key comparison need, with SSE2 (every x86-64 processor has it) or,
// elsewhere, plain loops that a compiler turns into what the machine has.
#ifndef NAMARI_LIBNAMARI_BYTES16_H
#define NAMARI_LIBNAMARI_BYTES16_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NAMARI_SSE2 1
#endif

namespace namari {

#ifdef NAMARI_SSE2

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

#else

struct bytes16 {
  std::uint8_t b[16];

  static bytes16 load(const void* p) {
    bytes16 r;
    std::memcpy(r.b, p, 16);
    return r;
  }
  static bytes16 zeros() { return {}; }
  void store(void* p) const { std::memcpy(p, b, 16); }

  std::uint32_t bits() const {
    std::uint32_t r = 0;
    for (int i = 0; i < 16; ++i) {
      r |= static_cast<std::uint32_t>(b[i] >> 7) << i;
    }
    return r;
  }
  bytes16 equal(bytes16 other) const {
    bytes16 r;
    for (int i = 0; i < 16; ++i) {
      r.b[i] = b[i] == other.b[i] ? 0xFF : 0;
    }
    return r;
  }
  bytes16 equal(std::uint8_t byte) const {
    bytes16 r;
    for (int i = 0; i < 16; ++i) {
      r.b[i] = b[i] == byte ? 0xFF : 0;
    }
    return r;
  }
  bytes16 within(std::uint8_t lo, std::uint8_t hi) const {
    bytes16 r;
    for (int i = 0; i < 16; ++i) {
      r.b[i] = b[i] >= lo && b[i] <= hi ? 0xFF : 0;
    }
    return r;
  }
  bytes16 operator|(bytes16 other) const {
    bytes16 r;
    for (int i = 0; i < 16; ++i) {
      r.b[i] = b[i] | other.b[i];
    }
    return r;
  }
  bytes16 operator&(bytes16 other) const {
    bytes16 r;
    for (int i = 0; i < 16; ++i) {
      r.b[i] = b[i] & other.b[i];
    }
    return r;
  }
};

#endif

}  // namespace namari

#endif
