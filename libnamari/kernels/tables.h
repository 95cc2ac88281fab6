// What the kernels derive from an index for their scans, made with the
// index: each kernel that keeps constants of its own has them here, and
// reads them as the index's `kernels`.  (SSE2 and NEON read the index's
// own ranges and nibble tables.)
#ifndef NAMARI_LIBNAMARI_KERNELS_TABLES_H
#define NAMARI_LIBNAMARI_KERNELS_TABLES_H

#include "libnamari/index.h"
#include "libnamari/kernels/avx2/tables.h"
#include "libnamari/kernels/portable/tables.h"

namespace namari {

struct kernel_tables {
  avx2::scan_tables avx2;
  portable::pair_tables portable;
};

template <class Tables>
constexpr kernel_tables kernel_tables_of(const Tables& t) {
  return {avx2::scan_tables_of(t.nibbles), portable::pair_tables_of(t.groups, t.group_count)};
}

}  // namespace namari

#endif
