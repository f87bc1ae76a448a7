// VEKThread: the base of the panes' worker threads. The worker waits at a
// start gate, then runs threadProc and threadDone of the subclass; the
// dialog's thread opens the gate (run), cancels and joins.
//
// Threads: threadProc and threadDone run on the worker; everything else on
// the dialog's thread, which alone reads and writes the running flag until
// it lets the worker go (release): from then on the object is the worker's.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A one-shot latch: the first open decides, for good, whether the worker
// passes to its work or ends without it.
class VEKStartGate {
 public:
  void open(bool work);
  // Blocks until the gate is opened; true when the worker is to work.
  bool pass();

 private:
  std::mutex mMutex;
  std::condition_variable mOpened;
  bool mOpen = false;  // guarded by mMutex
  bool mWork = false;  // guarded by mMutex
};

class VEKThread {
 public:
  // Keeps the argument, creates the worker (it waits at the closed gate) and,
  // with runNow, opens the gate at once. When the worker cannot be created
  // the object stays inert: not running, and run, cancel and join do nothing.
  // A subclass passes runNow false and calls run() once it is built, so that
  // threadProc never sees a half-built object.
  VEKThread(void* arg, bool runNow);

  // Opens the gate: the worker starts its work.
  virtual void run();
  virtual void threadProc(void* arg) = 0;
  // Tells the work to stop (cooperatively); called on the dialog's thread.
  virtual void cancelProc() = 0;
  // teardown(true).
  virtual void cancel();
  virtual void threadDone(void* arg) = 0;
  // Waits for the worker to end and clears the running flag; `result` is not
  // used. A worker still at the gate is let go without working, so that a
  // join (or cancel) before run ends at once.
  virtual void join(void* result);
  // When running: cancelProc first when asked, then join.
  virtual void teardown(bool cancelFirst);
  // Waits at most `bound` for the worker to end (one still at the gate is
  // let go without working first): true when it has ended and was joined
  // (running is then clear, also when it was not running); false while it
  // still runs.
  bool joinWithin(std::chrono::milliseconds bound);
  // When running: cancelProc, then joinWithin(bound). True when the worker
  // has ended.
  bool cancelWithin(std::chrono::milliseconds bound);
  // Hands a worker that still runs over to itself: it deletes the object
  // once threadDone has returned, and the caller must not touch it again
  // (nor may the worker then reach anything the caller goes on to delete:
  // BackgroundQuery closes the worker's access first). A worker still at
  // the gate is let go without working; one that has ended is joined and
  // deleted here.
  static void release(std::unique_ptr<VEKThread> thread);
  // Workers handed over by release that have not ended yet, in this copy
  // of the library (tests wait for them to drain).
  static int releasedRunning() { return sReleasedRunning.load(); }
  // Joins a worker that is still running (one at the gate is let go without
  // working). Subclasses cancel in their own destructor, while their part
  // still exists for threadProc.
  virtual ~VEKThread();

  VEKThread(const VEKThread&) = delete;
  VEKThread& operator=(const VEKThread&) = delete;

  bool isRunning() const { return mRunning; }

 private:
  static void* entry(void* self);

  pthread_t mThread;
  void* mArg;
  VEKStartGate mGate;
  bool mRunning;
  std::mutex mEndMutex;
  std::condition_variable mEnded;
  bool mFinished = false;  // guarded by mEndMutex: threadDone has returned
  bool mReleased = false;  // guarded by mEndMutex: the worker deletes the object
  static std::atomic<int> sReleasedRunning;
};
