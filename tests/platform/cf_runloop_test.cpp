/*
 * Drives CFRunLoop with custom sources whose callbacks write into a shared Record, then checks
 * when, where and in what order they performed. makeSource points each source's retain, release
 * and perform callbacks at a Tagged, so a test reads perform order, the performing thread and the
 * retain/release counts from one Record. The tests cover a wake from another thread, order and
 * modes, an empty loop, stopping a waiting loop, invalidation and the main loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cf_test_util.h"

namespace {

// Written only by the callbacks: tags in perform order, the thread of the latest perform, and how
// often the context info was retained and released.
struct Record {
  std::vector<int> performed;
  std::thread::id thread;
  int retains = 0, releases = 0;
};

// The context info of a source; several Tagged may share one Record, so their performs land in one
// ordered list.
struct Tagged {
  Record* record;
  int tag;
};

// A lower order performs first within one pass. The source keeps tagged only as a raw pointer, so
// tagged must outlive it.
CFRunLoopSourceRef makeSource(Tagged* tagged, CFIndex order) {
  CFRunLoopSourceContext context = {};
  context.info = tagged;
  context.retain = [](const void* info) -> const void* {
    static_cast<const Tagged*>(info)->record->retains++;
    return info;
  };
  context.release = [](const void* info) { static_cast<const Tagged*>(info)->record->releases++; };
  context.perform = [](void* info) {
    auto* t = static_cast<Tagged*>(info);
    t->record->performed.push_back(t->tag);
    t->record->thread = std::this_thread::get_id();
  };
  return CFRunLoopSourceCreate(nullptr, order, &context);
}

TEST(CFRunLoop, SignalFromAnotherThreadWakesTheLoop) {
  Record record;
  Tagged tagged{&record, 1};
  {
    // The inner block destroys the source before the counts are checked, so the release from
    // destruction is visible at the end.
    Owned<CFRunLoopSourceRef> source(makeSource(&tagged, 0));
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, kCFRunLoopCommonModes);
    std::thread worker([&] {
      // The delay lets the main thread go to sleep first, so the test covers waking a loop that is
      // already waiting.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      CFRunLoopSourceSignal(source);
      // The signal only marks the source as pending; the wake-up is what makes the sleeping loop
      // look at it.
      CFRunLoopWakeUp(loop);
    });
    // Only the signal can end this wait: a loop it does not wake would sit
    // out the day, far past the test's own time-out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 86400.0, true), kCFRunLoopRunHandledSource);
    worker.join();
    EXPECT_EQ(record.performed, std::vector<int>{1});
    EXPECT_EQ(record.thread, std::this_thread::get_id()) << "performed on the running thread";
    CFRunLoopSourceInvalidate(source);
  }
  // One retain and one release of the info over the source's whole life: adding, signalling and
  // performing do not change the counts.
  EXPECT_EQ(record.retains, 1);
  EXPECT_EQ(record.releases, 1);
}

TEST(CFRunLoop, PerformsInOrderAndTimesOut) {
  Record record;
  Tagged late{&record, 2}, early{&record, 1};
  Owned<CFRunLoopSourceRef> a(makeSource(&late, 10));
  Owned<CFRunLoopSourceRef> b(makeSource(&early, -5));
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  CFRunLoopAddSource(loop, a, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(loop, b, kCFRunLoopDefaultMode);
  EXPECT_TRUE(CFRunLoopContainsSource(loop, a, kCFRunLoopDefaultMode));
  CFRunLoopSourceSignal(a);
  CFRunLoopSourceSignal(b);
  // With returnAfterSourceHandled false, both pending sources perform in one run, early (order -5)
  // before late (order 10) although a was signalled first; the run then waits out its 0.05 s.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(record.performed, (std::vector<int>{1, 2}));

  // A source added to one mode does not run in another.
  CFRunLoopSourceSignal(a);
  CFStringRef other = CFSTR("other mode");
  // With a source in it, the other mode is not empty, so the run reports a time-out rather than
  // Finished; b is not pending, and the pending a belongs only to the default mode.
  CFRunLoopAddSource(loop, b, other);
  EXPECT_EQ(CFRunLoopRunInMode(other, 0, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(record.performed.size(), 2u);
  CFRunLoopRemoveSource(loop, b, other);
  CFRunLoopSourceInvalidate(a);
  CFRunLoopSourceInvalidate(b);
  EXPECT_FALSE(CFRunLoopSourceIsValid(a));
}

TEST(CFRunLoop, FinishesWithoutSourcesAndStopsWhenAsked) {
  // A new thread's loop has no sources, so the run ends at once with Finished instead of waiting 5
  // s.
  std::thread([] {
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, false), kCFRunLoopRunFinished);
  }).join();

  Record record;
  Tagged tagged{&record, 1};
  Owned<CFRunLoopSourceRef> source(makeSource(&tagged, 0));
  std::atomic<CFRunLoopRef> loop{nullptr};
  std::atomic<int> result{0};
  std::thread runner([&] {
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    loop = CFRunLoopGetCurrent();
    result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60.0, false);
  });
  while (!loop || !CFRunLoopIsWaiting(loop)) std::this_thread::yield();
  CFRunLoopStop(loop);
  runner.join();
  EXPECT_EQ(result, kCFRunLoopRunStopped);
  // The thread's run loop released its source when the thread ended.
  EXPECT_EQ(CFGetRetainCount(source), 1);
  // No loop holds the source any more, so the signal leads to no perform.
  CFRunLoopSourceSignal(source);
  EXPECT_TRUE(record.performed.empty());
}

TEST(CFRunLoop, InvalidatedSourceIsNeverPerformed) {
  Record record;
  Tagged tagged{&record, 1};
  Owned<CFRunLoopSourceRef> source(makeSource(&tagged, 0));
  // keepAlive keeps the mode non-empty after source is invalidated, so the run times out rather
  // than finishing for want of sources.
  Owned<CFRunLoopSourceRef> keepAlive(makeSource(&tagged, 0));
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), keepAlive, kCFRunLoopDefaultMode);
  CFRunLoopSourceSignal(source);
  CFRunLoopSourceInvalidate(source);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
  EXPECT_TRUE(record.performed.empty());
  CFRunLoopSourceInvalidate(keepAlive);
}

TEST(CFRunLoop, MainLoopIsTheMainThreadsLoop) {
  CFRunLoopRef fromWorker = nullptr;
  std::thread([&] { fromWorker = CFRunLoopGetMain(); }).join();
  EXPECT_EQ(fromWorker, CFRunLoopGetMain());
  EXPECT_EQ(CFGetTypeID(fromWorker), CFRunLoopGetTypeID());
}

}  // namespace
