// The AVX2 kernel's constants, made from an index's nibble tables
// (index.h), at compile time for a compiled vocabulary and once at load for
// one read at run time: plain data, which code built for any processor
// may make.
#ifndef NAMARI_LIBNAMARI_KERNELS_AVX2_TABLES_H
#define NAMARI_LIBNAMARI_KERNELS_AVX2_TABLES_H

#include <cstddef>
#include <cstdint>

#include "libnamari/index.h"

namespace namari::avx2 {

// The constants of the scan, as whole 32-byte rows: read from memory as
// operands, never built in registers at each call.  The nibble tables
// appear twice over, one copy for each 16-byte lane of a shuffle.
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

constexpr scan_tables scan_tables_of(const first_character_tables& nibbles) {
  scan_tables w{};
  twice(w.alone, nibbles.alone);
  twice(w.pairs, nibbles.pairs);
  for (std::size_t i = 0; i < 32; ++i) {
    const std::size_t h = i % 16;
    w.lead_high[i] = h == 0x8 || h == 0x9 || h == 0xE || h == 0xF ? 0x80 : 0;
    w.nibble[i] = 0x0F;
    w.lf[i] = '\n';
  }
  return w;
}

}  // namespace namari::avx2

#endif
