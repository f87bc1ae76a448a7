#include "threads/VEKThread.h"

void VEKStartGate::open(bool work) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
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

VEKThread::VEKThread(void* arg, bool runNow) : mThread(), mArg(arg), mRunning(false) {
  mRunning = pthread_create(&mThread, nullptr, entry, this) == 0;
  if (mRunning && runNow) run();
}

VEKThread::~VEKThread() { join(nullptr); }

void* VEKThread::entry(void* self) {
  auto* thread = static_cast<VEKThread*>(self);
  if (thread->mGate.pass()) {
    thread->threadProc(thread->mArg);
    thread->threadDone(thread->mArg);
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
