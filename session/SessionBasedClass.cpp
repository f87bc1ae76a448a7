/*
 * Polls and blocks on a session's asynchronous calls. The session polls its own embedded client
 * ticket for opens, while each AsyncTicket owns a separately allocated client ticket, and both
 * report completion to the session through AsyncCompletion. Progress is capped below 100 until the
 * call has ended.
 */
#include "session/SessionBasedClass.h"

#include <new>

#include "session/CallTicket.h"
#include "session/Vestrona.h"

namespace {

constexpr float kFull = 100.0f;
// The progress shown for a call that has not ended, whatever its progress
// messages said.
constexpr float kRunningCeiling = 99.0f;

// For example, a progress message of 100 while the call still runs shows as 99.
float RunningProgress(float progress) { return progress < kFull ? progress : kRunningCeiling; }

}  // namespace

SessionBasedClass::SessionBasedClass(Vestrona* owner) : mOwner(owner) {}

SessionBasedClass::~SessionBasedClass() {
  NB_destroy(&mOwnTicket);
  mOpen = false;
}

bool SessionBasedClass::IsDone(float& progress, int32_t& result) {
  if (mPendingOperation == kNoPendingOperation) {
    progress = kFull;
    result = mLastResult;
    return true;
  }
  float reported = 0;
  int32_t steps = 0;
  int32_t callResult = 0;
  int polled = NB_checkTicket(&mOwnTicket, &reported, &steps, &callResult);
  if (polled != 0) {
    progress = 0;
    result = SessionResult(polled);
    return false;
  }
  result = callResult;
  // Ending needs a progress of 100 or more and a result other than still running; if either is
  // missing, the call stays open.
  if (reported < kFull || callResult == MELTRIN_CALL_RUNNING) {
    progress = RunningProgress(reported);
    return false;
  }
  progress = reported;
  AsyncCompletion(nullptr);
  return true;
}

PhaseInfoBlock SessionBasedClass::AsyncCompletion(AsyncTicket*) {
  mPendingOperation = kNoPendingOperation;
  return PhaseInfoBlock();
}

MeltrinServerHandle* SessionBasedClass::ServerHandle() const {
  return mOwner != nullptr ? mOwner->GetServerHandle() : nullptr;
}

CallTicket* SessionBasedClass::OwnerCallTicket() const {
  return mOwner != nullptr ? mOwner->GetCallTicket() : nullptr;
}

int16_t SessionBasedClass::WaitForTicket(AsyncTicket* ticket) {
  if (ticket == nullptr) return -1;
  // The ticket is deleted here after its result is read, so the caller must not touch it again.
  ticket->BlockUntilDone();
  int16_t result = ticket->GetLastResult();
  delete ticket;
  return result;
}

PhaseInfoBlock SessionBasedClass::CompletePendingOpen() {
  if (mPendingOperation == kPendingOpen) {
    mOpen = true;
    mPendingOperation = kNoPendingOperation;
  }
  return PhaseInfoBlock();
}

AsyncTicket* AsyncTicket::Create(SessionBasedClass* owner) {
  auto* ticket = static_cast<MeltrinTicket*>(meltrin_malloc(sizeof(MeltrinTicket)));
  if (ticket == nullptr) return nullptr;
  auto* made = new (std::nothrow) AsyncTicket(owner, ticket);
  // The client ticket is freed when the wrapper cannot be allocated, so neither failure leaks it.
  if (made == nullptr) meltrin_free(ticket);
  return made;
}

AsyncTicket::~AsyncTicket() {
  NB_destroy(mTicket);
  meltrin_free(mTicket);
}

bool AsyncTicket::IsDone(float& progress) { return Poll(progress, false); }

bool AsyncTicket::BlockUntilDone() {
  // A client block that returns 0 counts as the end, even if the final poll still reads a running
  // code.
  bool ended = NB_block(mTicket) == 0;
  float progress = 0;
  return Poll(progress, ended);
}

// ended: the caller has seen the call end, so a server code that happens to
// read as "still running" does not keep it open.
bool AsyncTicket::Poll(float& progress, bool ended) {
  float reported = 0;
  int32_t steps = 0;
  int32_t result = 0;
  if (NB_checkTicket(mTicket, &reported, &steps, &result) != 0) {
    progress = 0;
    return false;
  }
  if (!ended && (reported < kFull || result == MELTRIN_CALL_RUNNING)) {
    progress = RunningProgress(reported);
    return false;
  }
  // An ended call reports at least 100, even when its last progress message was lower.
  progress = reported < kFull ? kFull : reported;
  mLastResult = SessionResult(result);
  if (mOwner != nullptr) {
    // So that a query on the connection learns of an open that got no answer.
    if (CallTicket* calls = mOwner->OwnerCallTicket()) calls->Note(result);
    mOwner->AsyncCompletion(this);
  }
  return true;
}
