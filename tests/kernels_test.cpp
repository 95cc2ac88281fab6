// The implementations: which this machine runs, and the one NAMARI_KERNEL
// forces.
#include "libnamari/implementation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/kernels.h"

namespace namari {
namespace {

// A name given in NAMARI_KERNEL is the one chosen, never the best in its
// place: a kernel this machine cannot run, or a misspelt one, fails here
// rather than letting every other test pass on another kernel.
TEST(Kernels, TheOneNamedIsInUse) {
  const char* named = std::getenv("NAMARI_KERNEL");
  if (named == nullptr || *named == '\0') {
    GTEST_SKIP() << "NAMARI_KERNEL is not set";
  }
  EXPECT_EQ(unmet_kernel_request(), "");
  EXPECT_EQ(choose_implementation().name, named);
}

TEST(Kernels, EachRunnableOneIsCompiledInAndTested) {
  std::string names;
  for (const implementation* i : runnable_implementations()) {
    names += std::string(names.empty() ? "" : ", ") + std::string(i->name);
    bool compiled = false;
    for (const implementation* c : compiled_implementations()) {
      compiled = compiled || c == i;
    }
    EXPECT_TRUE(compiled) << i->name;
  }
  std::cout << "kernels this machine runs, best first: " << names << "\n";
  const implementation_list runnable = runnable_implementations();
  ASSERT_GT(runnable.size, 0u);
  EXPECT_EQ(runnable.items[runnable.size - 1]->name, "portable");
#if defined(__x86_64__)
  EXPECT_NE(runnable_implementation("sse2"), nullptr);
#endif
#if defined(__aarch64__)
  EXPECT_NE(runnable_implementation("neon"), nullptr);
#endif
  RecordProperty("kernels", names);
}

}  // namespace
}  // namespace namari
