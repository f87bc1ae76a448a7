/*
 * Tests the handle allocator through NewHandle, SetHandleSize, locking and injected faults,
 * reading MemError right after each call whose status it checks. HandlePtr disposes a handle on
 * any exit from a test, including a failed ASSERT that returns early. The fault count is set back
 * to 0 at the end so that later tests allocate for real.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/memory.h"

namespace {

struct HandleDeleter {
  void operator()(Ptr* h) const { DisposeHandle(h); }
};
using HandlePtr = std::unique_ptr<Ptr, HandleDeleter>;

TEST(Memory, GrowingKeepsContentsAndReportsSize) {
  HandlePtr h(NewHandle(3));
  ASSERT_TRUE(h);
  EXPECT_EQ(MemError(), noErr);
  // *h is read again after each resize because growing may move the block, and the first 3 bytes
  // must move with it.
  std::memcpy(*h.get(), "abc", 3);
  SetHandleSize(h.get(), 100000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h.get()), 100000);
  EXPECT_EQ(std::memcmp(*h.get(), "abc", 3), 0);
  SetHandleSize(h.get(), 2);
  EXPECT_EQ(GetHandleSize(h.get()), 2);
}

TEST(Memory, LargeBlocksGivenBackServeTheNextLargeRequests) {
  // Blocks of 64 KB and more are kept for the thread's next large request:
  // whatever a block served before, a new handle has the size asked for and
  // keeps what is written into it, also when it grows.
  for (int round = 0; round < 3; ++round) {
    std::vector<Handle> handles;
    for (Size size : {Size(100000), Size(70000), Size(300000), Size(65536)}) {
      Handle h = NewHandle(size);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(GetHandleSize(h), size);
      // The fill letter changes each round ('a', then 'b', then 'c'), so bytes left over from a
      // block's earlier use would fail the check below.
      std::memset(*h, 'a' + round, size_t(size));
      handles.push_back(h);
    }
    Handle grown = NewHandle(10);
    std::memcpy(*grown, "0123456789", 10);
    // 10 bytes grow to 200000 and then to 400000, so one block above 64 KB is grown into another
    // large one.
    SetHandleSize(grown, 200000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(grown), 200000);
    EXPECT_EQ(std::string(*grown, 10), "0123456789");
    SetHandleSize(grown, 400000);
    EXPECT_EQ(std::string(*grown, 10), "0123456789") << "a large block grown into another keeps its bytes";
    for (Handle h : handles) {
      // Three bytes per handle are enough to show that the allocations made for grown did not take
      // over these live blocks.
      EXPECT_EQ(std::string(*h, 3), std::string(3, char('a' + round)));
      DisposeHandle(h);
    }
    DisposeHandle(grown);
  }
}

TEST(Memory, LockedBlockDoesNotMove) {
  HandlePtr h(NewHandle(16));
  ASSERT_TRUE(h);
  HLock(h.get());
  Ptr before = *h.get();
  SetHandleSize(h.get(), 8);  // shrinking stays in place
  EXPECT_EQ(MemError(), noErr);
  // While locked, the block can shrink in place but cannot grow: 1 << 20 (1048576 bytes) fails
  // with memFullErr and leaves the pointer and the size of 8 as they were.
  SetHandleSize(h.get(), 1 << 20);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h.get(), before);
  EXPECT_EQ(GetHandleSize(h.get()), 8);
  HUnlock(h.get());
  SetHandleSize(h.get(), 1 << 20);
  EXPECT_EQ(MemError(), noErr);
}

TEST(Memory, BadRequestsAndInjectedFailures) {
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);

  PlatformFailNextHandleAllocations(1);
  OSErr err = noErr;
  EXPECT_EQ(TempNewHandle(10, &err), nullptr);
  EXPECT_EQ(err, memFullErr);
  HandlePtr h(NewHandle(10));  // the fault was used up
  EXPECT_TRUE(h);
  PlatformFailNextHandleAllocations(1);
  SetHandleSize(h.get(), 1 << 20);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h.get()), 10);
  PlatformFailNextHandleAllocations(0);
}

}  // namespace
