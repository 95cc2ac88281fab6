// The AVX2 kernel's converters, for x86 processors with AVX2, BMI1 and
// BMI2.
//
// The converter's templates are compiled for those below the region's
// start, so that the kernel's functions are compiled into them and its
// tables stay in registers from chunk to chunk.  Every other header comes
// before it: their inline functions are shared with the other kernels'
// files, and a copy of one compiled for AVX2 could be the one the linker
// keeps for all.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_AVX2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "libnamari/builtin_index.h"
#include "libnamari/convert.h"
#include "libnamari/index.h"
#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/sse2/bytes16.h"
#include "libnamari/kernels/tables.h"
#include "libnamari/runtime_index.h"

namespace namari {
namespace {

bool with_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

}  // namespace
}  // namespace namari

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

#include "libnamari/implementation_of.h"
#include "libnamari/kernels/avx2/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {

const implementation avx2_implementation = implementation_of<avx2::kernel>("avx2", with_avx2);

}  // namespace namari

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
