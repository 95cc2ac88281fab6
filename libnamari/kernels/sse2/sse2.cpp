// The SSE2 kernel's converters, for every x86-64 processor, and for
// WebAssembly, where emscripten maps the SSE2 intrinsics onto SIMD128.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_SSE2

#include "libnamari/builtin_index.h"
#include "libnamari/implementation_of.h"
#include "libnamari/kernels/sse2/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
const implementation sse2_implementation = implementation_of<sse2::kernel>("sse2", every_processor);

}  // namespace namari

#endif
