#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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
  std::memcpy(*h.get(), "abc", 3);
  SetHandleSize(h.get(), 100000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h.get()), 100000);
  EXPECT_EQ(std::memcmp(*h.get(), "abc", 3), 0);
  SetHandleSize(h.get(), 2);
  EXPECT_EQ(GetHandleSize(h.get()), 2);
}

TEST(Memory, LockedBlockDoesNotMove) {
  HandlePtr h(NewHandle(16));
  ASSERT_TRUE(h);
  HLock(h.get());
  Ptr before = *h.get();
  SetHandleSize(h.get(), 8);  // shrinking stays in place
  EXPECT_EQ(MemError(), noErr);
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
