#include "threads/BackgroundQuery.h"

#include "threads/ProgressEvents.h"

UInt32 GetEventQueryGeneration(EventRef event) {
  UInt32 generation = 0;
  if (!event || GetEventParameter(event, kEventParamQueryGeneration, typeUInt32, nullptr, sizeof generation, nullptr,
                                  &generation) != noErr)
    return 0;
  return generation;
}

BackgroundQuery::BackgroundQuery(std::chrono::milliseconds joinBound) : mBound(joinBound) {}

BackgroundQuery::~BackgroundQuery() { Stop(); }

std::shared_ptr<QueryAccess> BackgroundQuery::Begin() {
  Stop();
  // Wrapping past the top skips 0, which no query has.
  if (++mLast == 0) ++mLast;
  mCurrent = mLast;
  mAccess = std::make_shared<QueryAccess>(mCurrent);
  return mAccess;
}

void BackgroundQuery::Run(std::unique_ptr<VEKThread> worker) {
  if (!worker) return;
  if (!mAccess || mWorker) {
    worker->join(nullptr);  // at the gate: ends without working
    return;
  }
  mWorker = std::move(worker);
  mWorker->run();
}

bool BackgroundQuery::Stop() {
  mCurrent = 0;
  bool ended = !mWorker || mWorker->cancelWithin(mBound);
  // Closed before a worker that still runs is let go: it reaches nothing
  // of the pane's from now on.
  if (mAccess) mAccess->Close();
  mAccess.reset();
  if (ended)
    mWorker.reset();
  else
    VEKThread::release(std::move(mWorker));
  return ended;
}
