// What every kernel gives the converter (longest_match.h), one kernel for
// each instruction set, in a folder of its own under kernels/:
//
//   struct kernel {
//     // Sixteen bytes at a time, for the lookup's key comparisons and the
//     // exact copies: load, store, zeros, equal (to another or to a byte),
//     // operator| and bits, one bit for each byte's top bit.
//     using bytes16 = ...;
//     // The unit of copies between keys: size, move(from, to), zero(to).
//     using block = ...;
//     // The 64 positions at `at`, as chunk_bits says, by the index's
//     // tables `ix` (compiled_index.h says what an index gives); with
//     // Half, only the first 32 are asked for and the others may be left
//     // out.
//     template <class Index, bool Lfs, bool Half>
//     static chunk_bits scan(const typename Index::data& ix, const char* at);
//   };
//
// The scan may read up to 16 bytes past the 64 it scans; the converter
// leaves room for it.
#ifndef NAMARI_LIBNAMARI_KERNELS_INTERFACE_H
#define NAMARI_LIBNAMARI_KERNELS_INTERFACE_H

#include <cstddef>
#include <cstdint>

namespace namari {

// What the scan of 64 bytes finds, a bit for each position, the first in
// bit 0: the positions whose first bytes may begin a key; in Shift_JIS,
// those that hold a lead byte (0x80-0x9F, 0xE0-0xFF), which tell where
// characters start (elsewhere 0); and, when asked, the LFs.
struct chunk_bits {
  std::uint64_t marks;
  std::uint64_t leads;
  std::uint64_t lfs;
};

// Copies sixteen bytes at a time through a kernel's bytes16.
template <class Bytes16>
struct block16 {
  static constexpr std::size_t size = 16;
  static void move(const char* from, char* to) { Bytes16::load(from).store(to); }
  static void zero(char* to) { Bytes16::zeros().store(to); }
};

}  // namespace namari

#endif
