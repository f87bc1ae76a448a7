// The background query every server-aware pane runs its server work on:
// the bounded join and letting a worker go (VEKThread), generations on the
// events, the cancel hook that aborts the call in flight, and the access
// gate that keeps a worker let go away from what the pane owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing.h"
#include "threads/BackgroundQuery.h"
#include "threads/ProgressHandler.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A latch a worker blocks in, standing for a client call in flight: it ends
// when opened, or when aborted (the call's cancel) unless it ignores that.
class Call {
 public:
  explicit Call(bool abortable = true) : mAbortable(abortable) {}
  // True when opened, false when aborted.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    mWaiting = true;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mOpen || (mAborted && mAbortable); });
    return mOpen;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  void Abort() {
    std::lock_guard<std::mutex> lock(mMutex);
    mAborted = true;
    mChanged.notify_all();
  }
  void AwaitWaiter() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mWaiting; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;     // guarded by mMutex
  bool mAborted = false;  // guarded by mMutex
  bool mWaiting = false;  // guarded by mMutex
  const bool mAbortable;
};

// What the pane owns and a worker may reach only through its access.
struct PaneResults {
  std::vector<UInt32> stored;  // generations whose results arrived
};

// A query's worker: waits in its call, then stores its generation in the
// pane's results and completes. Its cancelProc is the hook that aborts the
// call in flight.
class QueryWorker : public VEKThread {
 public:
  QueryWorker(std::shared_ptr<QueryAccess> access, PaneResults* results, std::shared_ptr<Call> call,
              std::atomic<bool>* destroyed = nullptr)
      : VEKThread(nullptr, false),
        mAccess(std::move(access)),
        mResults(results),
        mCall(std::move(call)),
        mDestroyed(destroyed) {}
  ~QueryWorker() override {
    cancel();
    if (mDestroyed) *mDestroyed = true;
  }
  void threadProc(void*) override {
    if (mCall && !mCall->Wait()) return;  // aborted: nothing to store
    mAccess->Access([this] { mResults->stored.push_back(mAccess->Generation()); });
  }
  void threadDone(void*) override {}
  void cancelProc() override {
    ++cancels;
    if (mCall) mCall->Abort();
  }
  std::atomic<int> cancels{0};

 private:
  std::shared_ptr<QueryAccess> mAccess;
  PaneResults* mResults;
  std::shared_ptr<Call> mCall;
  std::atomic<bool>* mDestroyed;
};

void AwaitReleasedWorkers() {
  const auto deadline = Clock::now() + 10s;
  while (VEKThread::releasedRunning() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(VEKThread::releasedRunning(), 0);
}

// ---- VEKThread: the bounded join and letting go -----------------------------

TEST(VEKThreadBounded, JoinWithinWaitsNoLongerThanItsBound) {
  auto call = std::make_shared<Call>(false);
  PaneResults results;
  auto access = std::make_shared<QueryAccess>(1);
  QueryWorker worker(access, &results, call);
  worker.run();
  call->AwaitWaiter();
  const auto start = Clock::now();
  EXPECT_FALSE(worker.joinWithin(50ms));
  EXPECT_GE(Clock::now() - start, 50ms);
  EXPECT_TRUE(worker.isRunning());
  call->Open();
  EXPECT_TRUE(worker.joinWithin(10s));
  EXPECT_FALSE(worker.isRunning());
  EXPECT_TRUE(worker.joinWithin(0ms)) << "not running: nothing to wait for";
  EXPECT_EQ(results.stored, (std::vector<UInt32>{1}));
}

TEST(VEKThreadBounded, AWorkerLetGoDeletesItselfWhenItEnds) {
  auto call = std::make_shared<Call>(false);
  PaneResults results;
  auto access = std::make_shared<QueryAccess>(1);
  std::atomic<bool> destroyed{false};
  auto worker = std::make_unique<QueryWorker>(access, &results, call, &destroyed);
  worker->run();
  call->AwaitWaiter();
  VEKThread::release(std::move(worker));
  EXPECT_EQ(VEKThread::releasedRunning(), 1);
  EXPECT_FALSE(destroyed);
  call->Open();
  AwaitReleasedWorkers();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(results.stored, (std::vector<UInt32>{1}));
}

TEST(VEKThreadBounded, LettingGoAWorkerThatEndedOrNeverRanDeletesItAtOnce) {
  PaneResults results;
  auto access = std::make_shared<QueryAccess>(1);
  std::atomic<bool> destroyed{false};
  auto ended = std::make_unique<QueryWorker>(access, &results, nullptr, &destroyed);
  ended->run();
  for (bool stored = false; !stored; std::this_thread::sleep_for(1ms))
    access->Access([&] { stored = !results.stored.empty(); });
  VEKThread::release(std::move(ended));
  EXPECT_TRUE(destroyed);

  destroyed = false;
  auto atTheGate = std::make_unique<QueryWorker>(access, &results, nullptr, &destroyed);
  VEKThread::release(std::move(atTheGate));
  AwaitReleasedWorkers();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(results.stored.size(), 1u) << "the worker at the gate never worked";
}

// ---- BackgroundQuery --------------------------------------------------------

// Generations are unique for the process: a pane made later (a new
// BackgroundQuery, on the same window or not) never takes one an earlier
// query had, so that none of its events can pass for the new query's.
TEST(BackgroundQuery, GenerationsAreNeverRepeatedAndStopLeavesNoneCurrent) {
  BackgroundQuery query(1s);
  EXPECT_EQ(query.Current(), 0u);
  EXPECT_FALSE(query.IsCurrent(0));
  auto first = query.Begin();
  const UInt32 one = first->Generation();
  EXPECT_NE(one, 0u);
  EXPECT_TRUE(query.IsCurrent(one));
  auto second = query.Begin();
  const UInt32 two = second->Generation();
  EXPECT_GT(two, one);
  EXPECT_TRUE(first->IsClosed()) << "a new query closes the one before";
  EXPECT_FALSE(query.IsCurrent(one));
  EXPECT_TRUE(query.Stop());
  EXPECT_EQ(query.Current(), 0u);
  EXPECT_FALSE(query.IsCurrent(two));
  EXPECT_TRUE(second->IsClosed());
  EXPECT_GT(query.Begin()->Generation(), two);

  BackgroundQuery later(1s);
  const UInt32 next = later.Begin()->Generation();
  EXPECT_GT(next, two) << "the next pane's first query";
  EXPECT_FALSE(query.IsCurrent(next));
}

TEST(BackgroundQuery, StopAbortsTheCallInFlightThroughTheWorkersHookAndJoins) {
  PaneResults results;
  BackgroundQuery query(10s);
  auto call = std::make_shared<Call>();
  auto worker = std::make_unique<QueryWorker>(query.Begin(), &results, call);
  QueryWorker* running = worker.get();
  query.Run(std::move(worker));
  call->AwaitWaiter();
  EXPECT_EQ(running->cancels, 0);
  EXPECT_TRUE(query.Stop()) << "the aborted call ends the worker within the bound";
  EXPECT_EQ(query.Worker(), nullptr);
  EXPECT_EQ(VEKThread::releasedRunning(), 0);
  EXPECT_TRUE(results.stored.empty());
}

// A worker blocked in a call that ignores the cancel: Stop returns within
// its bound, and the worker, let go, never reaches the pane's results, which
// the pane deletes at once (the sanitizers would see a late write).
TEST(BackgroundQuery, StopLetsGoAWorkerThatDoesNotEndWithinTheBound) {
  auto results = std::make_unique<PaneResults>();
  BackgroundQuery query(100ms);
  auto call = std::make_shared<Call>(false);
  std::atomic<bool> destroyed{false};
  auto access = query.Begin();
  query.Run(std::make_unique<QueryWorker>(access, results.get(), call, &destroyed));
  call->AwaitWaiter();
  // The call never ends by itself: a Stop without its bound would wait for
  // good.
  EXPECT_FALSE(query.Stop());
  EXPECT_TRUE(access->IsClosed());
  EXPECT_EQ(query.Worker(), nullptr);
  EXPECT_EQ(VEKThread::releasedRunning(), 1);
  results.reset();  // the pane goes
  call->Open();     // the call ends at last
  AwaitReleasedWorkers();
  EXPECT_TRUE(destroyed);
}

TEST(BackgroundQuery, AWorkerWithoutAnOpenQueryNeverWorks) {
  PaneResults results;
  BackgroundQuery query(1s);
  auto access = std::make_shared<QueryAccess>(7);
  query.Run(std::make_unique<QueryWorker>(access, &results, nullptr));
  auto open = query.Begin();
  query.Run(std::make_unique<QueryWorker>(open, &results, nullptr));
  query.Run(std::make_unique<QueryWorker>(open, &results, nullptr));  // one worker per query
  EXPECT_TRUE(query.Stop());
  EXPECT_EQ(results.stored, (std::vector<UInt32>{open->Generation()}));
}

// ---- Generations on the events ----------------------------------------------

constexpr UInt32 kTestClass = FOUR_CHAR_CODE("QWPI");

class TaggingHandler : public ProgressHandler {
 public:
  explicit TaggingHandler(WindowRef window) : ProgressHandler(window, nullptr) {}
  OSStatus startImp(UInt32 code, void*, int) override { return post(kStartProgressCmd, code); }
  OSStatus updateImp(UInt32 code, void*, int) override { return post(kUpdateProgressCmd, code); }
  OSStatus endImp(UInt32 code, void*, int) override { return post(kHideProgressCmd, code); }
  OSStatus errorImp(UInt32 error, UInt32 code, void*, int) override {
    postProgressEvent(kTestClass, kErrorProgressCmd, code, &error);
    return noErr;
  }
  OSStatus initImp() override { return noErr; }
  void done() { postCommandEvent(kCmdGotData); }

 private:
  OSStatus post(const HICommand& record, UInt32 code) {
    postProgressEvent(kTestClass, record, code, nullptr);
    return noErr;
  }
};

// A worker that reports through the pane's handler, inside its access.
class ReportingWorker : public VEKThread {
 public:
  ReportingWorker(std::shared_ptr<QueryAccess> access, TaggingHandler* handler)
      : VEKThread(nullptr, false), mAccess(std::move(access)), mHandler(handler) {}
  ~ReportingWorker() override { cancel(); }
  void threadProc(void*) override {
    mAccess->Access([this] { mHandler->startProgress(kProgressConnecting, nullptr, 0); });
    mAccess->Access([this] { mHandler->endProgress(0, nullptr, 0); });
  }
  void threadDone(void*) override {
    mAccess->Access([this] { mHandler->done(); });
  }
  void cancelProc() override { mHandler->user_cancel(); }

 private:
  std::shared_ptr<QueryAccess> mAccess;
  TaggingHandler* mHandler;
};

class QueryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ClearPostedEvents();
    Rect bounds{0, 0, 100, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    const EventTypeSpec types[] = {{kTestClass, kProgressEventKind}, {kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(GetWindowEventTarget(window), receive, 2, types, this, nullptr);
    handler = std::make_unique<TaggingHandler>(window);
  }
  void TearDown() override {
    query.reset();  // its worker reports through the handler
    handler.reset();
    DisposeWindow(window);
    headless::ClearPostedEvents();
  }
  // Acts on the current query's events only, as the panes' handlers do.
  static OSStatus receive(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<QueryWindow*>(data);
    if (!self->query || !self->query->IsCurrentEvent(event)) {
      ++self->dropped;
      return eventNotHandledErr;
    }
    self->taken.push_back(GetEventQueryGeneration(event));
    return noErr;
  }
  void Start() {
    auto access = query->Begin();
    handler->reset();
    handler->setGeneration(access->Generation());
    query->Run(std::make_unique<ReportingWorker>(access, handler.get()));
  }

  WindowRef window = nullptr;
  std::unique_ptr<TaggingHandler> handler;
  std::unique_ptr<BackgroundQuery> query = std::make_unique<BackgroundQuery>(10s);
  std::vector<UInt32> taken;
  int dropped = 0;
};

TEST_F(QueryWindow, EveryEventCarriesItsQuerysGeneration) {
  Start();
  const UInt32 generation = query->Current();
  ASSERT_TRUE(headless::PumpUntil([&] { return taken.size() == 3; }));
  EXPECT_EQ(taken, (std::vector<UInt32>(3, generation)));
  EXPECT_EQ(dropped, 0);
  for (EventRef event : headless::PostedEvents()) EXPECT_EQ(GetEventQueryGeneration(event), generation);
  EXPECT_EQ(GetEventQueryGeneration(nullptr), 0u);
}

// The first query's events are still queued when the second begins: none
// of them is acted on.
TEST_F(QueryWindow, EventsOfASupersededQueryAreDropped) {
  Start();
  ASSERT_TRUE(query->Worker()->joinWithin(10s));  // all three posted, none dispatched
  Start();
  const UInt32 second = query->Current();
  ASSERT_TRUE(headless::PumpUntil([&] { return taken.size() == 3 && dropped == 3; }));
  EXPECT_EQ(taken, (std::vector<UInt32>(3, second)));

  // Stopped: its completion, still queued, is dropped too.
  Start();
  ASSERT_TRUE(query->Worker()->joinWithin(10s));
  query->Stop();
  headless::PumpEvents();
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_EQ(dropped, 6);
}

// Many queries begun and stopped while their workers report: no report of
// a stopped query is acted on, and nothing reaches the handler after the
// pane let its worker go (run under ThreadSanitizer too).
TEST_F(QueryWindow, RapidRefreshesKeepOnlyTheLastQuery) {
  for (int i = 0; i < 50; ++i) {
    Start();
    if (i % 5 == 0) headless::PumpEvents();
  }
  const UInt32 last = query->Current();
  ASSERT_TRUE(headless::PumpUntil([&] { return std::count(taken.begin(), taken.end(), last) == 3; }));
  for (UInt32 generation : taken) EXPECT_TRUE(generation == last || generation % 5 == 1) << generation;
  query.reset();
  AwaitReleasedWorkers();
}

}  // namespace
