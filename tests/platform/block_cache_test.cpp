#include "system/block_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using platform::blocks::Give;
using platform::blocks::kLargeBlock;
using platform::blocks::Take;

// Each case on a new thread, so that it starts with an empty cache.
template <typename Fn>
void OnNewThread(Fn fn) {
  std::thread thread(fn);
  thread.join();
}

TEST(BlockCache, ALargeBlockGivenBackServesTheNextRequestThatFits) {
  OnNewThread([] {
    const size_t kept = 3 * kLargeBlock + 8;
    void* block = std::malloc(kept);
    Give(block, kept);
    size_t capacity = 0;
    void* again = Take(2 * kLargeBlock, &capacity);
    EXPECT_EQ(again, block);
    EXPECT_EQ(capacity, kept);
    // A block more than four times the request is not handed out.
    Give(again, capacity);
    void* small = Take(kLargeBlock / 2, &capacity);
    EXPECT_NE(small, block);
    EXPECT_EQ(capacity, kLargeBlock / 2);
    Give(small, capacity);
  });
}

TEST(BlockCache, BlocksGivenBackLastDisplaceTheOldestWhenTheCacheIsFull) {
  // Work of one size after much work of another: the blocks of the earlier
  // work, which no longer fit any request, must not keep the new ones out.
  OnNewThread([] {
    for (int i = 0; i < 40; ++i) Give(std::malloc(kLargeBlock), kLargeBlock);
    const size_t size = 64 * kLargeBlock + 24;  // an odd capacity marks the block
    void* block = std::malloc(size);
    Give(block, size);
    size_t capacity = 0;
    void* again = Take(64 * kLargeBlock, &capacity);
    EXPECT_EQ(again, block);
    EXPECT_EQ(capacity, size);
    Give(again, capacity);
    // Over the byte limit as well: a few very large blocks, then one that
    // only the last fits.
    const size_t kHuge = 6 << 20;
    for (int i = 0; i < 3; ++i) Give(std::malloc(kHuge), kHuge);
    void* last = std::malloc(kHuge + 40);
    Give(last, kHuge + 40);
    EXPECT_EQ(Take(kHuge + 40, &capacity), last);
    Give(last, capacity);
  });
}

}  // namespace
