// FetchGate: where a fetch of the colour items reaches what it shares with
// the dialog's thread: the option model (the server's pop-ups go into it,
// the items are built over it), the pane's colour items and the pane's
// progress handler. A fetch on a worker enters the gate of its background
// query (BackgroundQuery.h): once the query was stopped, the gate stays shut
// and the fetch, which may still be waiting for the server, reaches nothing
// of the pane's again. A fetch on the caller's thread passes straight
// through. Network calls are made outside the gate, so that stopping a
// fetch never waits for one; a fetch on a worker makes them on the gate's
// call ticket, through which stopping the fetch aborts the call in flight.
//
// GatedProgress is the progress handler such a fetch reports to: it passes
// each report to the pane's handler through the gate, and answers 1001 once
// the fetch was cancelled or its gate shut.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "session/CallTicket.h"
#include "threads/BackgroundQuery.h"
#include "threads/ProgressHandler.h"

class FetchGate {
 public:
  virtual ~FetchGate() = default;
  // Runs fn unless the gate is shut; whether it ran. Keep fn short and free
  // of network calls.
  virtual bool Enter(const std::function<void()>& fn) = 0;
  // The ticket the fetch's server calls run on (CallTicket.h); none: they
  // wait in the client.
  virtual CallTicket* Calls() { return nullptr; }
};

// The gate of a fetch on the caller's thread: always open.
class DirectGate : public FetchGate {
 public:
  bool Enter(const std::function<void()>& fn) override {
    fn();
    return true;
  }
};

// The gate of a fetch on a background query's worker.
class QueryGate : public FetchGate {
 public:
  explicit QueryGate(std::shared_ptr<QueryAccess> access) : mAccess(std::move(access)) {}
  bool Enter(const std::function<void()>& fn) override { return mAccess->Access(fn); }
  CallTicket* Calls() override { return &mCalls; }
  // Aborts the server call in flight; no later call starts. Any thread.
  void CancelCalls() { mCalls.Cancel(); }

 private:
  std::shared_ptr<QueryAccess> mAccess;
  CallTicket mCalls;
};

// Threads: the progress calls on the fetch's thread; user_cancel from any.
class GatedProgress : public ProgressHandler {
 public:
  // target: the pane's handler (not owned; may be null), reached only
  // through the gate (not owned; it outlives this object).
  GatedProgress(FetchGate& gate, ProgressHandler* target);

  OSStatus initProgress() override;
  OSStatus updateProgress(UInt32 code, void* data, int value) override;
  OSStatus startProgress(UInt32 code, void* data, int value) override;
  OSStatus endProgress(UInt32 code, void* data, int value) override;
  // Keeps the error and passes it on while the gate is open, also after a
  // cancel.
  OSStatus reportError(UInt32 error, UInt32 code, void* data, int value) override;
  // Nothing reaches these: every report goes to the target.
  OSStatus updateImp(UInt32, void*, int) override { return 0; }
  OSStatus startImp(UInt32, void*, int) override { return 0; }
  OSStatus endImp(UInt32, void*, int) override { return 0; }
  OSStatus errorImp(UInt32, UInt32, void*, int) override { return 0; }
  OSStatus initImp() override { return 0; }

  // The last error reported, 0 when none.
  UInt32 lastError() const { return mLastError; }
  void clearLastError() { mLastError = 0; }

 private:
  // The target's answer to call, 0 without a target; 1001 when cancelled or
  // the gate is shut.
  OSStatus Pass(const std::function<OSStatus(ProgressHandler&)>& call);

  FetchGate& mGate;
  ProgressHandler* mTarget;
  std::atomic<UInt32> mLastError{0};
};
