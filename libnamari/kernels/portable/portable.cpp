// The portable kernel's converters, for any processor.
#include "libnamari/implementation.h"

#ifdef NAMARI_KERNEL_PORTABLE

#include "libnamari/builtin_index.h"
#include "libnamari/kernels/portable/kernel.h"
#include "libnamari/longest_match.h"

namespace namari {
// Instantiates the longest-match converter over the 64-bit-word kernel, once for the Shift_JIS
// index and once for the UTF-8 one, and puts both sets of four entry points under one name.
const implementation portable_implementation{"portable", every_processor,
                                             line_converter_of<sjis_index, portable::kernel>(),
                                             line_converter_of<utf8_index, portable::kernel>()};

}  // namespace namari

#endif
