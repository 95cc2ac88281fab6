// A kernel's implementation: the converters over the built-in vocabularies
// and over runtime indexes, each encoding's, by that kernel.  Included by
// the kernel's file alone, where the kernel's target is in force.
#ifndef NAMARI_LIBNAMARI_IMPLEMENTATION_OF_H
#define NAMARI_LIBNAMARI_IMPLEMENTATION_OF_H

#include <string_view>

#include "libnamari/builtin_index.h"
#include "libnamari/implementation.h"
#include "libnamari/longest_match.h"
#include "libnamari/runtime_index.h"

namespace namari {

template <class Kernel>
constexpr implementation implementation_of(std::string_view name, bool (*supported)()) {
  return {
      name,
      supported,
      line_converter_of<sjis_index, Kernel>(),
      line_converter_of<utf8_index, Kernel>(),
#ifdef NAMARI_RUNTIME_INDEX
      indexed_converter_of<sjis_runtime_index, Kernel>(),
      indexed_converter_of<utf8_runtime_index, Kernel>(),
#endif
  };
}

}  // namespace namari

#endif
