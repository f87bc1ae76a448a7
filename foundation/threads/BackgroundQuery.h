// BackgroundQuery: a pane's server queries, each on its own worker thread,
// one at a time, none able to freeze the dialog. The printer-status pane's
// status query and the colour pane's feature fetch are built on it.
//
// A query's life:
//
//   dialog thread                          worker (a VEKThread subclass)
//   -------------                          ------------------------------
//   access = query.Begin()                 made with runNow false; keeps
//     (stops the query before; a new       `access` and copies of what it
//      generation becomes current)         needs to work
//   handler->setGeneration(access->Generation())
//   query.Run(std::move(worker))    --->   threadProc, threadDone: its own
//                                          work; reaches pane-owned objects
//                                          (results, progress handler) only
//                                          inside access->Access(...)
//   events arrive: act on one only when    every event it posts carries the
//     query.IsCurrentEvent(event)          generation (ProgressHandler tags)
//   query.Stop() / Begin() / ~query
//
// Generations. Each query has a number no other query of the process had
// (of any pane, on any window, in any bundle); Stop leaves none current.
// Events of a superseded or stopped query that are still queued are dropped
// by the handlers of every pane (IsCurrentEvent), also of a pane made later
// on the same window, so that its progress, results and completion never
// reach a display.
//
// Stopping. Stop cancels the worker (VEKThread::cancelWithin: its
// cancelProc is the hook where the worker's class marks its progress handler
// cancelled and aborts the client call in flight) and waits for it at most
// the join bound. A worker that still runs then is let go: its access is
// closed first, so from that moment no Access of it runs and it can reach
// nothing the pane owns; it runs to its end on its own and deletes itself
// (VEKThread::release). So Stop returns within the bound (plus the time of
// an Access that was running), whatever the worker is blocked in, and the
// pane may delete what the worker shared with it as soon as Stop returns.
//
// Threads: BackgroundQuery's operations run on the dialog's thread.
// QueryAccess::Access runs on the worker; Close on the dialog's thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/hitoolbox.h"
#include "threads/VEKThread.h"

// The gate through which one query's worker reaches pane-owned objects.
// Shared by the pane's BackgroundQuery and the worker, so that a worker let
// go never outlives it.
class QueryAccess {
 public:
  explicit QueryAccess(UInt32 generation) : mGeneration(generation) {}
  QueryAccess(const QueryAccess&) = delete;
  QueryAccess& operator=(const QueryAccess&) = delete;

  // The query's generation number (never 0), fixed.
  UInt32 Generation() const { return mGeneration; }

  // Worker: runs fn under the query's lock, unless the query was closed;
  // whether it ran. Keep fn short: Stop may wait for it.
  template <typename Fn>
  bool Access(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mClosed) return false;
    fn();
    return true;
  }
  // Dialog thread: no Access runs after this returns (one running is
  // waited for).
  void Close() {
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = true;
  }
  bool IsClosed() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mClosed;
  }

 private:
  const UInt32 mGeneration;
  mutable std::mutex mMutex;
  bool mClosed = false;  // guarded by mMutex
};

// The generation an event carries (kEventParamQueryGeneration), or 0 when
// it carries none.
UInt32 GetEventQueryGeneration(EventRef event);

class BackgroundQuery {
 public:
  // joinBound: how long Stop waits for a cancelled worker to end.
  explicit BackgroundQuery(std::chrono::milliseconds joinBound);
  // Stop.
  ~BackgroundQuery();
  BackgroundQuery(const BackgroundQuery&) = delete;
  BackgroundQuery& operator=(const BackgroundQuery&) = delete;

  // Stops the query that runs, then opens the next one: the new generation
  // is current from now on. The access is for the new query's worker.
  std::shared_ptr<QueryAccess> Begin();
  // Takes the worker of the query Begin opened (made with runNow false,
  // holding that query's access) and opens its gate. Without an open query
  // (no Begin, or a Stop since) the worker is ended without working.
  void Run(std::unique_ptr<VEKThread> worker);
  // Cancels the worker and waits for it at most the join bound; one still
  // running is let go after its access was closed. Afterwards no query is
  // current and no worker is held. True when no worker was left running.
  bool Stop();

  // Whether generation is the current query's (0 never is).
  bool IsCurrent(UInt32 generation) const { return generation != 0 && generation == mCurrent; }
  // IsCurrent of the event's generation; false for an event without one.
  bool IsCurrentEvent(EventRef event) const { return IsCurrent(GetEventQueryGeneration(event)); }
  // The current generation, 0 when none.
  UInt32 Current() const { return mCurrent; }
  // The worker of the current or last query, until Stop (not owned by the
  // caller); null when none.
  VEKThread* Worker() const { return mWorker.get(); }
  std::chrono::milliseconds JoinBound() const { return mBound; }

 private:
  const std::chrono::milliseconds mBound;
  UInt32 mCurrent = 0;
  std::shared_ptr<QueryAccess> mAccess;
  std::unique_ptr<VEKThread> mWorker;
};
