#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system.h"

namespace {

TEST(MPSemaphore, CountsUpToItsMaximumAndTimesOut) {
  MPSemaphoreID s = nullptr;
  ASSERT_EQ(MPCreateSemaphore(2, 1, &s), noErr);
  EXPECT_EQ(MPSignalSemaphore(s), noErr);
  EXPECT_EQ(MPSignalSemaphore(s), kMPInsufficientResourcesErr);
  EXPECT_EQ(MPWaitOnSemaphore(s, kDurationImmediate), noErr);
  EXPECT_EQ(MPWaitOnSemaphore(s, kDurationImmediate), noErr);
  EXPECT_EQ(MPWaitOnSemaphore(s, kDurationImmediate), kMPTimeoutErr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MPWaitOnSemaphore(s, 30 * kDurationMillisecond), kMPTimeoutErr);
  EXPECT_EQ(MPWaitOnSemaphore(s, -20000 /* microseconds */), kMPTimeoutErr);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(48));
  EXPECT_EQ(MPDeleteSemaphore(s), noErr);
  EXPECT_EQ(MPCreateSemaphore(0, 0, &s), kMPParamErr);
  EXPECT_EQ(MPCreateSemaphore(1, 2, &s), kMPParamErr);
  EXPECT_EQ(MPWaitOnSemaphore(nullptr, kDurationForever), kMPInvalidIDErr);
}

TEST(MPSemaphore, ASignalWakesAWaiterOnAnotherThread) {
  MPSemaphoreID s = nullptr;
  ASSERT_EQ(MPCreateSemaphore(1, 0, &s), noErr);
  std::thread signaller([s] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MPSignalSemaphore(s);
  });
  EXPECT_EQ(MPWaitOnSemaphore(s, kDurationForever), noErr);
  signaller.join();
  MPDeleteSemaphore(s);
}

// The waiter that a signal lets through may free the semaphore at once, as
// the client does with a call's record; the signaller must be done with it
// by then (a race the thread sanitizer reports, and ASan at times).
TEST(MPSemaphore, TheWaiterASignalLetsThroughMayDeleteItAtOnce) {
  for (int round = 0; round < 200; ++round) {
    MPSemaphoreID s = nullptr;
    ASSERT_EQ(MPCreateSemaphore(1, 0, &s), noErr);
    std::thread waiter([s, round] {
      // Half the rounds wait asleep, half take the count as soon as it is there.
      OSStatus taken;
      if (round % 2 == 0) {
        taken = MPWaitOnSemaphore(s, kDurationForever);
      } else {
        while ((taken = MPWaitOnSemaphore(s, kDurationImmediate)) == kMPTimeoutErr) std::this_thread::yield();
      }
      EXPECT_EQ(taken, noErr);
      MPDeleteSemaphore(s);
    });
    EXPECT_EQ(MPSignalSemaphore(s), noErr);
    waiter.join();
  }
}

}  // namespace
