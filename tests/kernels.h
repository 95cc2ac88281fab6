// The converter's tests run on each kernel this machine runs, or with
// NAMARI_KERNEL set on that kernel alone.  A test of a suite made with
// NAMARI_ON_EACH_KERNEL runs once for each, with that kernel's
// implementation in use, and its name ends in the kernel's
// (ConvertLine.WorkedExamples/avx2).  A test whose inputs cost more to make
// or to model than to convert makes each once and checks it on every kernel
// with on_each_kernel, and its messages name the kernel.
#ifndef NAMARI_TESTS_KERNELS_H
#define NAMARI_TESTS_KERNELS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/compiled_index.h"
#include "libnamari/implementation.h"
#include "libnamari/kernels/portable/kernel.h"
#include "libnamari/longest_match.h"
#include "libnamari/text_rules.h"
#ifdef NAMARI_KERNEL_SSE2
#include "libnamari/kernels/sse2/kernel.h"
#endif
#ifdef NAMARI_KERNEL_AVX2
#include "libnamari/kernels/avx2/kernel.h"
#endif
#ifdef NAMARI_KERNEL_NEON
#include "libnamari/kernels/neon/kernel.h"
#endif

namespace namari {

// The implementations under test: all this machine runs, or the one
// NAMARI_KERNEL names (none when this machine cannot run it, which the
// test Kernels.TheOneNamedIsInUse reports).
inline std::vector<const implementation*> kernels_under_test() {
  const char* named = std::getenv("NAMARI_KERNEL");
  if (named == nullptr || *named == '\0') {
    const auto all = runnable_implementations();
    return {all.begin(), all.end()};
  }
  if (const implementation* one = runnable_implementation(named)) {
    return {one};
  }
  return {};
}

inline const line_converter& converter_of(const implementation& kernel, encoding e) {
  return e == encoding::sjis ? kernel.sjis : kernel.utf8;
}

class each_kernel : public testing::TestWithParam<const implementation*> {
 protected:
  void SetUp() override { set_active_implementation(kernel()); }
  void TearDown() override { set_active_implementation(*before_); }
  const implementation& kernel() const { return *GetParam(); }
  const line_converter& converter(encoding e) const { return converter_of(kernel(), e); }

 private:
  const implementation* before_ = &active_implementation();
};

// The kernel's name for GoogleTest's messages, not its address.
inline void PrintTo(const implementation* i, std::ostream* os) {
  *os << i->name;
}

inline std::string kernel_name(const testing::TestParamInfo<const implementation*>& info) {
  return std::string(info.param->name);
}

#define NAMARI_ON_EACH_KERNEL(suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(::namari::kernels_under_test()), \
                           ::namari::kernel_name)

// Calls check(kernel) for each kernel under test, with it in use, until
// one fails fatally; then the one in use before is again.
template <class Check>
void on_each_kernel(Check check) {
  const implementation& before = active_implementation();
  for (const implementation* kernel : kernels_under_test()) {
    set_active_implementation(*kernel);
    check(*kernel);
    if (testing::Test::HasFatalFailure()) {
      break;
    }
  }
  set_active_implementation(before);
}

// A test's own vocabulary's converter by the kernel in use.
template <class Index>
line_converter by_kernel_in_use() {
  const std::string_view name = active_implementation().name;
#ifdef NAMARI_KERNEL_AVX2
  if (name == "avx2") {
    return line_converter_of<Index, avx2::kernel>();
  }
#endif
#ifdef NAMARI_KERNEL_SSE2
  if (name == "sse2") {
    return line_converter_of<Index, sse2::kernel>();
  }
#endif
#ifdef NAMARI_KERNEL_NEON
  if (name == "neon") {
    return line_converter_of<Index, neon::kernel>();
  }
#endif
  EXPECT_EQ(name, "portable") << "a kernel the tests do not know";
  return line_converter_of<Index, portable::kernel>();
}

}  // namespace namari

#endif
