#include "threads/BackgroundQuery.h"

#include <atomic>
#include <new>

#include "platform/system/gestalt.h"
#include "threads/ProgressEvents.h"

UInt32 GetEventQueryGeneration(EventRef event) {
  UInt32 generation = 0;
  if (!event || GetEventParameter(event, kEventParamQueryGeneration, typeUInt32, nullptr, sizeof generation, nullptr,
                                  &generation) != noErr)
    return 0;
  return generation;
}

namespace {

// The selector under which the process's generation counter is registered.
constexpr OSType kGenerationSelector = FOUR_CHAR_CODE("QWgn");

// The next generation of the process, never 0. One counter serves every
// pane of every bundle (each bundle has its own copy of this code, so the
// counter lives in the process-wide registry): a query's events can never
// pass for those of a later query, of a pane made later on the same window
// or of another bundle's pane. The counter is made once and never freed.
UInt32 NextGeneration() {
  long value = 0;
  if (Gestalt(kGenerationSelector, &value) != noErr) {
    auto* made = new (std::nothrow) std::atomic<UInt32>(0);
    if (made && NewGestaltValue(kGenerationSelector, reinterpret_cast<long>(made)) != noErr) delete made;
    Gestalt(kGenerationSelector, &value);
  }
  auto* counter = reinterpret_cast<std::atomic<UInt32>*>(value);
  static std::atomic<UInt32> own{0};  // without a registered counter
  if (!counter) counter = &own;
  UInt32 next = ++*counter;
  // Wrapping past the top skips 0, which no query has.
  if (next == 0) next = ++*counter;
  return next;
}

}  // namespace

BackgroundQuery::BackgroundQuery(std::chrono::milliseconds joinBound) : mBound(joinBound) {}

BackgroundQuery::~BackgroundQuery() { Stop(); }

std::shared_ptr<QueryAccess> BackgroundQuery::Begin() {
  Stop();
  mCurrent = NextGeneration();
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
