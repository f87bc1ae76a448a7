/*
 * A worker thread is created at construction but waits in its start gate until run opens it for
 * work, or a join or release opens it to skip the work. The end is announced under mEndMutex, so
 * the bounded waits in joinWithin and cancelWithin can give up, and release hands a thread that is
 * still running its own deletion, counted in sReleasedRunning.
 */
#include "threads/VEKThread.h"

void VEKStartGate::open(bool work) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // The gate opens only once: a later open, such as a join after run, cannot turn the work off
    // again.
    if (mOpen) return;
    mOpen = true;
    mWork = work;
  }
  mOpened.notify_all();
}

bool VEKStartGate::pass() {
  std::unique_lock<std::mutex> lock(mMutex);
  mOpened.wait(lock, [this] { return mOpen; });
  return mWork;
}

std::atomic<int> VEKThread::sReleasedRunning{0};

VEKThread::VEKThread(void* arg, bool runNow) : mThread(), mArg(arg), mRunning(false) {
  mRunning = pthread_create(&mThread, nullptr, entry, this) == 0;
  if (mRunning && runNow) run();
}

VEKThread::~VEKThread() { join(nullptr); }

void* VEKThread::entry(void* self) {
  auto* thread = static_cast<VEKThread*>(self);
  // Blocks until the gate opens; false means the thread ends without calling threadProc or
  // threadDone.
  if (thread->mGate.pass()) {
    thread->threadProc(thread->mArg);
    thread->threadDone(thread->mArg);
  }
  bool released;
  {
    // Told under the lock: once it is let go, a joining thread may delete
    // the object.
    std::lock_guard<std::mutex> lock(thread->mEndMutex);
    thread->mFinished = true;
    released = thread->mReleased;
    thread->mEnded.notify_all();
  }
  // Once released, no owner will join, so the thread detaches itself and deletes its own object.
  if (released) {
    // Nobody else holds the object any more.
    pthread_detach(pthread_self());
    thread->mRunning = false;
    delete thread;
    --sReleasedRunning;
  }
  return nullptr;
}

void VEKThread::run() {
  if (mRunning) mGate.open(true);
}

void VEKThread::cancel() { teardown(true); }

void VEKThread::teardown(bool cancelFirst) {
  if (!mRunning) return;
  if (cancelFirst) cancelProc();
  join(nullptr);
}

void VEKThread::join(void*) {
  if (!mRunning) return;
  mGate.open(false);
  pthread_join(mThread, nullptr);
  mRunning = false;
}

bool VEKThread::joinWithin(std::chrono::milliseconds bound) {
  if (!mRunning) return true;
  mGate.open(false);
  {
    std::unique_lock<std::mutex> lock(mEndMutex);
    if (!mEnded.wait_for(lock, bound, [this] { return mFinished; })) return false;
  }
  pthread_join(mThread, nullptr);
  mRunning = false;
  return true;
}

bool VEKThread::cancelWithin(std::chrono::milliseconds bound) {
  if (!mRunning) return true;
  cancelProc();
  return joinWithin(bound);
}

void VEKThread::release(std::unique_ptr<VEKThread> thread) {
  // A thread that never started, or was already joined, is deleted here when the unique_ptr goes
  // out of scope.
  if (!thread || !thread->mRunning) return;  // deleted here
  thread->mGate.open(false);
  {
    std::lock_guard<std::mutex> lock(thread->mEndMutex);
    if (!thread->mFinished) {
      thread->mReleased = true;
      ++sReleasedRunning;
      thread.release();  // the worker deletes it
      return;
    }
  }
  thread->join(nullptr);  // it ended meanwhile: joined and deleted here
}
