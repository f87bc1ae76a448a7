/*
 * Tests the threading helpers. VEKMutex reports its lock state and refuses an unlock from a thread
 * that does not own it. VEKThread starts its worker when constructed but holds the work until
 * run(), runs threadProc and then threadDone on the worker, and calls cancelProc once.
 * ProgressHandler follows its cancel and abort rules and looks up progress texts, and
 * CustomCarbonEvent posts to a window's target. The PaneWindow fixture records each progress or
 * command event and the thread it ran on, showing that worker reports arrive in order on the
 * test's thread once events are pumped. EventHack's signal wakes the main run loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing.h"
#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"
#include "threads/CustomCarbonEvent.h"
#include "threads/EventHack.h"
#include "threads/ProgressHandler.h"
#include "threads/VEKMutex.h"
#include "threads/VEKThread.h"

namespace {

using namespace std::chrono_literals;

// ---- VEKMutex --------------------------------------------------------------

TEST(VEKMutex, LockStateFollowsLockAndUnlock) {
  VEKMutex mutex;
  EXPECT_FALSE(mutex.islocked());
  EXPECT_EQ(mutex.trylock(), 0);
  EXPECT_TRUE(mutex.islocked());
  // The mutex is not recursive: a second trylock by the holder gives EBUSY.
  EXPECT_EQ(mutex.trylock(), EBUSY);
  std::thread other([&] {
    mutex.unlock();  // not the owner: refused
  });
  other.join();
  EXPECT_TRUE(mutex.islocked());
  mutex.unlock();
  EXPECT_FALSE(mutex.islocked());
  mutex.lock();
  EXPECT_TRUE(mutex.islocked());
  mutex.unlock();
}

TEST(VEKMutex, DestroyingALockedMutexWaitsForItsHolder) {
  // Made on the heap so it can be deleted while another thread holds it.
  auto* mutex = new VEKMutex;
  std::atomic<bool> locked{false}, released{false};
  std::thread holder([&] {
    mutex->lock();
    locked = true;
    std::this_thread::sleep_for(100ms);
    released = true;
    mutex->unlock();
  });
  while (!locked) std::this_thread::yield();
  delete mutex;  // blocks until the holder lets go
  // released is set before the unlock, so true here shows delete waited for the holder.
  EXPECT_TRUE(released);
  holder.join();

  auto* mine = new VEKMutex;
  mine->lock();
  delete mine;  // released first, never destroyed while locked
}

// ---- VEKThread --------------------------------------------------------------

// A worker that records what runs where; its work waits until it is told
// to finish or is cancelled.
class Probe : public VEKThread {
 public:
  explicit Probe(bool finishAtOnce = true) : VEKThread(this, false), finish(finishAtOnce) {}
  // Cancels while the members that threadProc and cancelProc touch still exist.
  ~Probe() override { cancel(); }

  // Polls finish and cancelled every millisecond; with finish set it returns at once.
  void threadProc(void*) override {
    note("proc");
    procThread = std::this_thread::get_id();
    while (!finish && !cancelled) std::this_thread::sleep_for(1ms);
  }
  void threadDone(void*) override {
    note("done");
    ended = true;
  }
  void cancelProc() override {
    note("cancel");
    cancelled = true;
  }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(mutex);
    return steps;
  }

  std::atomic<bool> finish;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> ended{false};
  // Written by the worker and read only after the work has ended.
  std::thread::id procThread;

 private:
  void note(const char* step) {
    std::lock_guard<std::mutex> lock(mutex);
    steps.push_back(step);
  }
  // Guards steps, which the worker and the test thread both touch.
  std::mutex mutex;
  std::vector<std::string> steps;
};

TEST(VEKThread, WorkWaitsForRunThenRunsOnTheWorker) {
  Probe probe;
  EXPECT_TRUE(probe.isRunning());
  std::this_thread::sleep_for(30ms);
  // The pause gives a worker that ran early time to log.
  EXPECT_TRUE(probe.log().empty()) << "nothing before run()";
  probe.run();
  probe.join(nullptr);
  EXPECT_EQ(probe.log(), (std::vector<std::string>{"proc", "done"}));
  EXPECT_NE(probe.procThread, std::this_thread::get_id());
  EXPECT_FALSE(probe.isRunning());
  probe.join(nullptr);  // a second join does nothing
}

TEST(VEKThread, CancelBeforeRunEndsTheWorkerWithoutWork) {
  Probe probe;
  probe.cancel();
  // A cancel before run calls only cancelProc: neither threadProc nor threadDone runs.
  EXPECT_EQ(probe.log(), (std::vector<std::string>{"cancel"}));
  EXPECT_FALSE(probe.isRunning());
  probe.run();  // too late: nothing happens
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(probe.log().size(), 1u);
}

TEST(VEKThread, JoinBeforeRunDoesNotHang) {
  Probe probe;
  probe.join(nullptr);
  EXPECT_TRUE(probe.log().empty());
  EXPECT_FALSE(probe.isRunning());
}

TEST(VEKThread, CancelStopsRunningWorkAndAfterTheEndStillCallsCancelProcOnce) {
  Probe busy(false);
  busy.run();
  while (busy.log().empty()) std::this_thread::yield();
  busy.cancel();  // the work sees the cancel and ends
  // The log is read right after cancel and already holds "done", so cancel returns only once the
  // worker has ended.
  EXPECT_EQ(busy.log(), (std::vector<std::string>{"proc", "cancel", "done"}));

  Probe finished;
  finished.run();
  while (!finished.ended) std::this_thread::yield();
  finished.cancel();
  finished.cancel();  // no longer running: nothing more
  EXPECT_EQ(finished.log(), (std::vector<std::string>{"proc", "done", "cancel"}));
}

TEST(VEKThread, TheBaseDestructorJoinsAWorkerThatNeverRan) {
  struct Careless : VEKThread {
    Careless() : VEKThread(nullptr, false) {}
    void threadProc(void*) override { ADD_FAILURE() << "never run"; }
    void threadDone(void*) override {}
    void cancelProc() override {}
  };
  delete new Careless;  // no cancel in the subclass: the base lets the worker go
}

// ---- ProgressHandler ----------------------------------------------------------

constexpr UInt32 kTestClass = FOUR_CHAR_CODE("QWPI");

// Posts every report, as the panes' handlers do.
class PostingHandler : public ProgressHandler {
 public:
  explicit PostingHandler(WindowRef window) : ProgressHandler(window, nullptr) {}
  // Every report posts a progress event to the window and counts one post.
  OSStatus startImp(UInt32 code, void*, int) override { return post(kStartProgressCmd, code); }
  OSStatus updateImp(UInt32 code, void*, int) override { return post(kUpdateProgressCmd, code); }
  OSStatus endImp(UInt32 code, void*, int) override { return post(kHideProgressCmd, code); }
  OSStatus errorImp(UInt32 error, UInt32 code, void*, int) override {
    ++errors;
    // The error goes with the event as an extra parameter; the fixture shows reportError(4, 0) as
    // "error:4/0".
    postProgressEvent(kTestClass, kErrorProgressCmd, code, &error);
    return noErr;
  }
  OSStatus initImp() override {
    ++inits;
    return noErr;
  }
  // Posts the completion command, which the fixture logs as "cmd:" and the command's four
  // characters.
  void done() { postCommandEvent(kCmdGotData); }
  int posts = 0, errors = 0, inits = 0;

 private:
  OSStatus post(const HICommand& record, UInt32 code) {
    ++posts;
    postProgressEvent(kTestClass, record, code, nullptr);
    return noErr;
  }
};

TEST(ProgressHandler, UserCancelStopsReportsButNotErrors) {
  PostingHandler handler(nullptr);
  EXPECT_EQ(handler.startProgress(1, nullptr, 0), noErr);
  handler.user_cancel();
  // After a user cancel, start, update and end return kProgressUserCancelled and post nothing, so
  // posts stays at the one start made before.
  EXPECT_EQ(handler.updateProgress(8, nullptr, 0), kProgressUserCancelled);
  EXPECT_EQ(handler.startProgress(1, nullptr, 0), kProgressUserCancelled);
  EXPECT_EQ(handler.endProgress(0, nullptr, 0), kProgressUserCancelled);
  EXPECT_EQ(handler.initProgress(), kProgressUserCancelled);  // a cancel survives initProgress
  EXPECT_EQ(handler.posts, 1);
  // Errors still go through after a user cancel.
  EXPECT_EQ(handler.reportError(4, 0, nullptr, 0), noErr);
  EXPECT_EQ(handler.errors, 1);
  // reset clears the user cancel; updates post again.
  handler.reset();
  EXPECT_EQ(handler.updateProgress(8, nullptr, 0), noErr);

  handler.abort();
  EXPECT_TRUE(handler.isAborted());
  // initProgress clears an abort, unlike a user cancel; inits is 1 because the earlier call, made
  // while cancelled, returned before initImp.
  EXPECT_EQ(handler.initProgress(), noErr);
  EXPECT_FALSE(handler.isAborted());
  EXPECT_EQ(handler.inits, 1);
}

TEST(ProgressHandler, ProgressTextsComeFromBidiStrings) {
  ASSERT_NE(testPaneBundle(), nullptr);
  // Strings come from the test pane bundle's table.
  PDEBundle::InitBundle(testPaneBundle());
  struct Case {
    UInt32 code;
    const char* text;  // null: no string at all
  } cases[] = {
      {8, "Reading the printer's status…"},
      {1, "Connecting to the print server…"},
      {7, "kProgressCleanUp"},  // a key the table lacks gives the key
      {0, nullptr},
      {5, nullptr},
      {9, nullptr},
  };
  for (const auto& c : cases) {
    // Gives a new string the caller releases, or null for codes with no key.
    CFStringRef text = ProgressHandler::getProgressString(c.code);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.code;
      continue;
    }
    ASSERT_NE(text, nullptr) << c.code;
    char buffer[128];
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    EXPECT_STREQ(buffer, c.text);
    CFRelease(text);
  }
}

// ---- Custom events from workers to the dialog's thread ----------------------------

class PaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what earlier tests posted or set up, so only this test's events are seen.
    headless::ClearPostedEvents();
    headless::ClearResponders();
    Rect bounds{0, 0, 100, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    const EventTypeSpec types[] = {{kTestClass, kProgressEventKind}, {kEventClassCommand, kEventCommandProcess}};
    // Listens on the window's target for progress events and command processing, with the fixture
    // as user data.
    InstallEventHandler(GetWindowEventTarget(window), receive, 2, types, this, nullptr);
  }
  void TearDown() override {
    DisposeWindow(window);
    headless::ClearPostedEvents();
  }

  // "start:1", "error:4/0", "cmd:QWFe", ...
  static OSStatus receive(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<PaneWindow*>(data);
    // The thread is noted for every event, command or progress.
    self->threads.push_back(std::this_thread::get_id());
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    if (GetEventClass(event) == kEventClassCommand) {
      std::string id{char(command.commandID >> 24), char(command.commandID >> 16), char(command.commandID >> 8),
                     char(command.commandID)};
      self->seen.push_back("cmd:" + id);
      // eventNotHandledErr lets the command go on to other handlers after it is logged.
      return eventNotHandledErr;
    }
    UInt32 code = 0, error = 0;
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    const char* names[] = {"start", "hide", "update", "error"};
    // Indexes names by the command's attributes minus 100: 100 gives "start" and 103 gives
    // "error".
    std::string entry = std::string(names[command.attributes - 100]) + ":";
    // Only error reports carry this parameter, which is written before the code, as in
    // "error:4/0".
    if (GetEventParameter(event, kEventParamProgressError, typeUInt32, nullptr, sizeof error, nullptr, &error) == noErr)
      entry += std::to_string(error) + "/";
    self->seen.push_back(entry + std::to_string(code));
    return noErr;
  }

  WindowRef window = nullptr;
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
};

TEST_F(PaneWindow, CustomEventWithoutWindowIsNotValid) {
  CustomCarbonEvent none(kCmdGotData, nullptr, kEventClassCommand, kEventCommandProcess);
  EXPECT_FALSE(none.isValid());
  UInt32 code = 1;
  EXPECT_EQ(none.addParameter(kEventParamProgressCode, &code, sizeof code, typeUInt32), paramErr);
  EXPECT_EQ(none.setEventTarget(GetWindowEventTarget(window)), paramErr);
  // Sending an invalid event posts nothing.
  none.send(nullptr, 2);
  EXPECT_TRUE(headless::PostedEvents().empty());

  CustomCarbonEvent event(kStartProgressCmd, window, kTestClass, kProgressEventKind);
  ASSERT_TRUE(event.isValid());
  EXPECT_EQ(event.setEventTarget(nullptr), paramErr);
  // Events are marked as user events.
  EXPECT_EQ(GetEventAttributes(event.event()), UInt32(kEventAttributeUserEvent));
  EXPECT_EQ(event.addParameter(kEventParamProgressCode, &code, sizeof code, typeUInt32), noErr);
  event.send(nullptr, 2);
  const auto posted = headless::PostedEvents();
  ASSERT_EQ(posted.size(), 1u);
  EventTargetRef target = nullptr;
  // The posted event carries the window's target as the place to deliver to.
  GetEventParameter(posted[0], kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr, &target);
  EXPECT_EQ(target, GetWindowEventTarget(window));
  // Nothing is delivered until events are pumped.
  EXPECT_TRUE(seen.empty());
  headless::PumpEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"start:1"}));
}

// The printer-status query's report sequence, from a worker.
class Query : public VEKThread {
 public:
  explicit Query(PostingHandler* handler) : VEKThread(handler, false), mHandler(handler) {}
  ~Query() override { cancel(); }
  void threadProc(void*) override {
    // Gives "start:1", "update:8", the error, "update:5" and "hide:0"; threadDone then adds the
    // completion command.
    mHandler->startProgress(kProgressConnecting, nullptr, 0);
    mHandler->updateProgress(kProgressProcessingStatus, nullptr, 0);
    mHandler->reportError(4, 0, nullptr, 0);
    mHandler->updateProgress(5, nullptr, 0);
    mHandler->endProgress(0, nullptr, 0);
  }
  void threadDone(void*) override { mHandler->done(); }
  void cancelProc() override { mHandler->user_cancel(); }

 private:
  PostingHandler* mHandler;
};

const std::vector<std::string> kFullQuery = {"start:1", "update:8", "error:4/0", "update:5", "hide:0", "cmd:QWFe"};

TEST_F(PaneWindow, WorkerReportsArriveOnTheDialogThreadInOrder) {
  PostingHandler handler(window);
  Query query(&handler);
  query.run();
  // Pumps posted events until all six have been delivered.
  ASSERT_TRUE(headless::PumpUntil([&] { return seen.size() == kFullQuery.size(); }));
  EXPECT_EQ(seen, kFullQuery);
  // Each handler call ran on the test's thread, although every post came from the worker.
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PaneWindow, ACancelledQueryPostsOnlyItsErrorAndCompletion) {
  PostingHandler handler(window);
  handler.user_cancel();  // the dialog cancelled before the worker's first report
  Query query(&handler);
  query.run();
  // Joining first means all posts are made; only the error, which ignores the cancel, and the
  // completion command get through.
  query.join(nullptr);
  headless::PumpEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"error:4/0", "cmd:QWFe"}));
}

TEST_F(PaneWindow, AModalLoopDispatchesWorkerEventsWhileItsResponderWaits) {
  PostingHandler handler(window);
  Query query(&handler);
  bool answered = false;
  // Runs inside the modal loop and pumps the worker's events before ending that loop.
  headless::AddResponder("", [&](WindowRef w) {
    // The user waits for the data before confirming.
    answered = headless::PumpUntil([&] { return seen.size() == kFullQuery.size(); });
    QuitAppModalLoopForWindow(w);
  });
  query.run();
  EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, kFullQuery);
}

// ---- EventHack -----------------------------------------------------------------

TEST(EventHack, OneSourcePerLibraryAndItsSignalWakesTheMainRunLoop) {
  EventHack second;
  // A second EventHack gets -1 from testHack, while the library's gEventHack keeps the run-loop
  // source.
  EXPECT_EQ(second.testHack(), -1);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);  // what was signalled before
  std::thread worker([] {
    std::this_thread::sleep_for(50ms);
    gEventHack.wakeHack();
  });
  // Only the wake can end this wait: unwoken, the loop would sit out the
  // day, far past the test's own time-out.
  const CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 86400.0, true);
  worker.join();
  // kCfRunLoopRunHandledSource shows that the wake, not a time-out, ended the wait.
  EXPECT_EQ(result, kCFRunLoopRunHandledSource);
}

}  // namespace
