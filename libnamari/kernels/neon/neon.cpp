// The NEON kernel's converters, for every 64-bit ARM processor.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_NEON

#include "libnamari/builtin_index.h"
#include "libnamari/implementation_of.h"
#include "libnamari/kernels/neon/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
const implementation neon_implementation = implementation_of<neon::kernel>("neon", every_processor);

}  // namespace namari

#endif
