// The heap figure that a script's "heap" line reports: it follows a block as it is
// handed out and given back, so a run's samples show growth.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/heap_use.h"

namespace lockstep::platform {
namespace {

TEST(HeapUse, CountsABlockWhileItIsHeldAndNotAfter) {
  // Sizes on both sides of glibc's mapping threshold (128 KiB by default): a small
  // block lives in an arena, a large one is mapped on its own.
  for (size_t size : {size_t{4096}, size_t{8} << 20}) {
    const uint64_t before = HeapBytesInUse();
    void* volatile block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const uint64_t holding = HeapBytesInUse();
    std::free(block);
    const uint64_t after = HeapBytesInUse();
    EXPECT_GE(holding, before + size) << size;
    EXPECT_LE(holding, before + size + 4096) << size << ": a mapped block is counted in whole pages";
    EXPECT_EQ(after, before) << size;
  }
}

}  // namespace
}  // namespace lockstep::platform
