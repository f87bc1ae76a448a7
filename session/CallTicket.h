// CallTicket: the ticket that a connection's waiting calls run on when
// another thread must be able to stop them: a background query's worker makes
// its calls through it, and the dialog's thread cancels the call in flight
// (NB_cancel) when the user refreshes or the pane goes.
//
//   CallTicket calls;                      // the worker's, set on its Vestrona
//   int32_t r = calls.Run([&](MeltrinTicket* t) { return DEV_getMessages(h, 0, &a, &b, t); });
//   ...                                    // dialog thread, any time:
//   calls.Cancel();                        // aborts the call in flight; no later one starts
//
// Threads: Run and Note on the thread that owns the connection, one call at
// a time; Cancel, IsCancelled and Unanswered on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "client/meltrin.h"

class CallTicket {
 public:
  CallTicket() = default;
  // Waits for a call that still runs and frees its record.
  ~CallTicket();
  CallTicket(const CallTicket&) = delete;
  CallTicket& operator=(const CallTicket&) = delete;

  // Starts the client operation on the held ticket (start(ticket) calls it
  // with the ticket as its last argument), waits for it to end and returns
  // its result; a start that fails gives the start's result. Once
  // cancelled, starts nothing and gives MELTRIN_ERR_CANCELLED.
  template <typename Start>
  int32_t Run(Start start) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mCancelled) return MELTRIN_ERR_CANCELLED;
      // Started under the lock: the client fills the ticket as it starts,
      // and Cancel reads it.
      const int32_t started = start(&mTicket);
      if (started != 0) {
        Note(started);
        return started;
      }
      mLive = true;
    }
    const int32_t result = Finish();
    Note(result);
    return result;
  }

  // Aborts the call in flight, if any, and makes every later Run give
  // MELTRIN_ERR_CANCELLED.
  void Cancel();
  bool IsCancelled() const { return mCancelled; }

  // Counts the result of a call of the connection made without the ticket
  // (an asynchronous open, say) as Run counts its own.
  void Note(int32_t result) {
    if (IsUnanswered(result)) ++mUnanswered;
  }
  // How many calls ended without the server's answer so far: the
  // connection was lost, the reply could not be read, or the call timed
  // out. A query compares the count before and after its calls.
  int32_t Unanswered() const { return mUnanswered; }
  // Whether a client result says so (a cancel does not count: the caller
  // asked for it).
  static bool IsUnanswered(int32_t result) {
    return result == MELTRIN_ERR_NO_SERVER || result == MELTRIN_ERR_NOT_ALIVE || result == MELTRIN_ERR_TIMEOUT;
  }

 private:
  int32_t Finish();

  std::mutex mMutex;
  MeltrinTicket mTicket{};              // its fields change under mMutex
  bool mLive = false;                   // guarded by mMutex: a call runs on it
  std::atomic<bool> mCancelled{false};  // set under mMutex
  std::atomic<int32_t> mUnanswered{0};
};

// A session call: through the ticket when one is given, else waiting in
// the client (no ticket).
template <typename Start>
int32_t RunCall(CallTicket* ticket, Start start) {
  return ticket != nullptr ? ticket->Run(start) : start(nullptr);
}
