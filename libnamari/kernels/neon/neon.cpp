// The NEON kernel's converters, for every 64-bit ARM processor.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_NEON

#include "libnamari/builtin_index.h"
#include "libnamari/kernels/neon/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
const implementation neon_implementation{"neon", every_processor,
                                         line_converter_of<sjis_index, neon::kernel>(),
                                         line_converter_of<utf8_index, neon::kernel>()};

}  // namespace namari

#endif
