// The SSE2 kernel's converters, for every x86-64 processor, and for
// WebAssembly, where emscripten maps the SSE2 intrinsics onto SIMD128.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_SSE2

#include "libnamari/builtin_index.h"
#include "libnamari/kernels/sse2/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
const implementation sse2_implementation{"sse2", every_processor,
                                         line_converter_of<sjis_index, sse2::kernel>(),
                                         line_converter_of<utf8_index, sse2::kernel>()};

}  // namespace namari

#endif
