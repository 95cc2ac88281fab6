// The portable kernel's converters, for any processor.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_PORTABLE

#include "libnamari/builtin_index.h"
#include "libnamari/implementation_of.h"
#include "libnamari/kernels/portable/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
const implementation portable_implementation =
    implementation_of<portable::kernel>("portable", every_processor);

}  // namespace namari

#endif
