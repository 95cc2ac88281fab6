// The converter's implementations, one for each kernel this build compiles
// in, and the one in use: chosen once, at the first conversion, as the best
// this processor runs, or the one the environment variable NAMARI_KERNEL
// names (portable, sse2, avx2, neon) when this processor runs it.
#ifndef NAMARI_LIBNAMARI_IMPLEMENTATION_H
#define NAMARI_LIBNAMARI_IMPLEMENTATION_H

#include <atomic>
#include <cstddef>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/runtime_index.h"

// The kernels the compiler's target allows.  WebAssembly has the SSE2
// kernel alone: the module needs SIMD128 anyway, and is kept small.
#if !defined(__EMSCRIPTEN__)
#define NAMARI_KERNEL_PORTABLE 1
#endif
#if defined(__SSE2__)
#define NAMARI_KERNEL_SSE2 1
#endif
#if defined(NAMARI_KERNEL_SSE2) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define NAMARI_KERNEL_AVX2 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#define NAMARI_KERNEL_NEON 1
#endif

namespace namari {

struct implementation {
  std::string_view name;
  bool (*supported)();  // whether this processor runs it
  line_converter sjis;
  line_converter utf8;
#ifdef NAMARI_RUNTIME_INDEX
  // The same over the index of a vocabulary read at run time.
  indexed_converter indexed_sjis;
  indexed_converter indexed_utf8;
#endif
};

// For a kernel that every processor of the build's target runs: portable
// code, SSE2 on x86-64, NEON on 64-bit ARM.
inline bool every_processor() {
  return true;
}

// Each kernel's, defined in its folder under kernels/.
#ifdef NAMARI_KERNEL_PORTABLE
extern const implementation portable_implementation;
#endif
#ifdef NAMARI_KERNEL_SSE2
extern const implementation sse2_implementation;
#endif
#ifdef NAMARI_KERNEL_AVX2
extern const implementation avx2_implementation;
#endif
#ifdef NAMARI_KERNEL_NEON
extern const implementation neon_implementation;
#endif

// A few implementations, the best first.
struct implementation_list {
  const implementation* items[4];
  std::size_t size;

  const implementation* const* begin() const { return items; }
  const implementation* const* end() const { return items + size; }
};

// Every implementation compiled in, and those this processor runs.
implementation_list compiled_implementations();
implementation_list runnable_implementations();

// The one of that name this processor runs, or null.
const implementation* runnable_implementation(std::string_view name);

// The name NAMARI_KERNEL gives when this processor runs no implementation
// of that name (the best is in use instead), else empty.
std::string_view unmet_kernel_request();

// The one NAMARI_KERNEL names when this processor runs it, else the best.
const implementation& choose_implementation();
const implementation& put_chosen_in_use();

// The implementation in use; until the first conversion, `unchosen`, whose
// converters put the chosen one in use and then convert by it.
extern const implementation unchosen;
extern std::atomic<const implementation*> active;

// The implementation in use as it stands, `unchosen` included: the C
// interface's entries call through it without a test.  Where one kernel
// alone is compiled in (WebAssembly), that one, known to the compiler, so
// that what a program never calls (the Shift_JIS converter, in the
// module) is left out of it.
inline const implementation& in_use() {
#ifdef __EMSCRIPTEN__
  return sse2_implementation;
#else
  return *active.load(std::memory_order_relaxed);
#endif
}

// The implementation in use, chosen now if none was yet.
inline const implementation& active_implementation() {
  const implementation& now = in_use();
  return &now != &unchosen ? now : put_chosen_in_use();
}

// Puts `chosen` in use instead, for the tests and benchmarks that run each
// implementation in turn.
inline void set_active_implementation(const implementation& chosen) {
  active.store(&chosen, std::memory_order_relaxed);
}

}  // namespace namari

#endif
