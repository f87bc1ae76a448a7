#include "session/CallTicket.h"

CallTicket::~CallTicket() { NB_destroy(&mTicket); }

int32_t CallTicket::Finish() {
  // The wait and the read need no lock: only Run starts calls on the ticket.
  NB_block(&mTicket);
  int32_t result = MELTRIN_ERR_FAILED;
  NB_checkTicket(&mTicket, nullptr, nullptr, &result);
  std::lock_guard<std::mutex> lock(mMutex);
  NB_destroy(&mTicket);
  mLive = false;
  return result;
}

void CallTicket::Cancel() {
  std::lock_guard<std::mutex> lock(mMutex);
  mCancelled = true;
  if (mLive) NB_cancel(&mTicket);
}
