// The base of every service session of the session layer, and the ticket of
// one asynchronous call of a session.
//
// A session's operations run either synchronously or as an asynchronous
// client call followed through an AsyncTicket: the caller polls the ticket
// (IsDone) or blocks on it (BlockUntilDone); when the call has ended the
// ticket records its result and tells the session (AsyncCompletion), which
// finishes its own state, for an open by counting as open.
//
// Threads: a session and its tickets are used by the thread that owns the
// connection (see Vestrona), one at a time; the client runs the calls on its
// own threads, and AsyncCompletion runs on the polling thread, inside IsDone.
#pragma once

#include <cstdint>

#include "client/meltrin.h"
#include "session/ClientResults.h"

class Vestrona;
class AsyncTicket;
class CallTicket;

// What an asynchronous completion hands back: two words, always 0.
struct PhaseInfoBlock {
  int32_t word1 = 0;
  int32_t word2 = 0;
};

// The session's pending operation.
enum : int32_t { kNoPendingOperation = -1, kPendingOpen = 2 };

class SessionBasedClass {
 public:
  // The owner gives the server handle of every call; it must outlive the
  // session. Not open, last result 0, no pending operation.
  explicit SessionBasedClass(Vestrona* owner);
  // Waits for an asynchronous call still running on the session's own ticket
  // (it writes into the session handle). The subclasses close their service
  // sessions in their own destructors, before this runs.
  virtual ~SessionBasedClass();
  SessionBasedClass(const SessionBasedClass&) = delete;
  SessionBasedClass& operator=(const SessionBasedClass&) = delete;

  // Opens the service session and waits: 0 on success.
  virtual int16_t OpenSession() = 0;
  // Starts the open; a new ticket the caller deletes (before the session),
  // or null when none could be made.
  virtual AsyncTicket* OpenSessionAsync() = 0;
  // Closes the service session: the client's result.
  virtual int16_t CloseSession() = 0;
  // Polls an asynchronous open started on the session's own ticket. No
  // pending operation: 100 percent, the last result, true. A ticket without
  // a call: 0 percent, the poll's code, false. Otherwise the progress and the
  // call's result; true (after the completion) once the call has ended.
  virtual bool IsDone(float& progress, int32_t& result);
  // Told when an asynchronous call of the session has ended (ticket null for
  // the own ticket). Here: no pending operation any more.
  virtual PhaseInfoBlock AsyncCompletion(AsyncTicket* ticket);

  Vestrona* GetOwner() const { return mOwner; }
  // Filled by the service's open; passed to every call of the service session.
  MeltrinSessionHandle* GetSessionHandle() { return &mSessionHandle; }
  bool IsOpen() const { return mOpen; }
  int16_t GetLastResult() const { return mLastResult; }
  int32_t GetPendingOperation() const { return mPendingOperation; }

 protected:
  friend class AsyncTicket;  // notes its call's result on the owner's call ticket

  // The client handle of the owner's connection.
  MeltrinServerHandle* ServerHandle() const;
  // The ticket the owner's cancellable calls run on (CallTicket.h); null
  // when they wait in the client.
  CallTicket* OwnerCallTicket() const;
  // Starts an asynchronous call: a new ticket with this session as owner;
  // start(client ticket) starts the client operation. When it started and
  // marksOpen, an open is pending; when it did not, the start's result is
  // the ticket's last result. Null when no ticket could be made.
  template <typename Start>
  AsyncTicket* StartAsync(Start start, bool marksOpen);
  // The synchronous form of an asynchronous call: blocks on the ticket,
  // deletes it and returns its last result; -1 without a ticket.
  static int16_t WaitForTicket(AsyncTicket* ticket);
  // The services' completion: a pending open makes the session open.
  PhaseInfoBlock CompletePendingOpen();

  Vestrona* mOwner;                        // not owned
  MeltrinTicket mOwnTicket{};              // asynchronous opens a session starts on itself
  MeltrinSessionHandle mSessionHandle{};
  int16_t mLastResult = 0;
  bool mOpen = false;
  int32_t mPendingOperation = kNoPendingOperation;
};

// One asynchronous client call of a session. The caller that received it
// owns it and deletes it before the session goes.
class AsyncTicket {
 public:
  // A ticket with its client ticket, or null when either cannot be made.
  static AsyncTicket* Create(SessionBasedClass* owner);
  // Waits for a call that still runs, then frees the client ticket.
  virtual ~AsyncTicket();
  AsyncTicket(const AsyncTicket&) = delete;
  AsyncTicket& operator=(const AsyncTicket&) = delete;

  // The client ticket, to pass as a client call's last argument.
  virtual MeltrinTicket* GetTicket() { return mTicket; }
  // 0 at first; the start's result when the call did not start; the call's
  // result once it has ended.
  virtual int16_t GetLastResult() { return mLastResult; }
  void SetLastResult(int16_t result) { mLastResult = result; }

  // Polls without waiting: true when the call has ended (the owner has then
  // been told, again on every later poll). A ticket without a call: 0
  // percent, false. A progress message of 100 percent before the reply does
  // not end the call: the progress stays below 100 until it has.
  bool IsDone(float& progress);
  // Waits for the call to end (at once for a ticket without a call), then
  // as IsDone.
  bool BlockUntilDone();

 private:
  explicit AsyncTicket(SessionBasedClass* owner, MeltrinTicket* ticket) : mTicket(ticket), mOwner(owner) {}
  bool Poll(float& progress, bool ended);

  MeltrinTicket* mTicket;  // owned; from meltrin_malloc
  int16_t mLastResult = 0;
  SessionBasedClass* mOwner;  // not owned
};

template <typename Start>
AsyncTicket* SessionBasedClass::StartAsync(Start start, bool marksOpen) {
  AsyncTicket* ticket = AsyncTicket::Create(this);
  if (ticket == nullptr) return nullptr;
  int32_t started = start(ticket->GetTicket());
  if (started != 0) {
    ticket->SetLastResult(SessionResult(started));
  } else if (marksOpen) {
    mPendingOperation = kPendingOpen;
  }
  return ticket;
}
