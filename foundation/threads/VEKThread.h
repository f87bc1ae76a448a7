// VEKThread: the base of the panes' worker threads. The worker waits at a
// start gate, then runs threadProc and threadDone of the subclass; the
// dialog's thread opens the gate (run), cancels and joins.
//
// Threads: threadProc and threadDone run on the worker; everything else on
// the dialog's thread, which alone reads and writes the running flag.
#pragma once

#include <pthread.h>

#include <condition_variable>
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
};
