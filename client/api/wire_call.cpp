/*
 * Implements the non-template half of trpc_wire_call. The constructor looks up the connection
 * state once and caches its two keystreams. exchange() sends the request that request() encoded
 * and records the reply length. decodeResult and restFailed read the leading result and decide
 * when a bad reply stops the connection. holdConnection takes the call lock at most once, so
 * request() and exchange() can both call it.
 */
#include "client/api/wire_call.h"

#include <cstring>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/meltrin_assert.h"
#include "client/api/timing.h"

trpc_wire_call::trpc_wire_call(MeltrinServerHandle* record, const char* name, trpc_service service,
                               MeltrinTicket* ticket)
    : record_(record),
      name_(name),
      service_(service),
      ticket_(ticket),
      state_(trpc_exchange_state(record->connection_id)),
      in_(state_ != nullptr ? state_->fish_in : nullptr),
      out_(state_ != nullptr ? state_->fish_out : nullptr) {}

trpc_wire_call::~trpc_wire_call() = default;

void trpc_wire_call::holdConnection() {
  // The lock is emplaced only when none is held yet, so a second call keeps the lock that
  // request() already took instead of taking it again.
  if (!held_) held_.emplace(state_ != nullptr ? state_->call_lock : nullptr);
}

int64_t trpc_wire_call::outgoingPosition() const { return out_ != nullptr ? meltrin_fish_position(out_) : 0; }

int trpc_wire_call::exchange() {
  holdConnection();
  int r = trpc_exchange_locked(state_, name_, length_, position_, &reply_, record_->version, service_.major,
                               service_.minor, trpc_call_timeout_ms(record_->timeout), 0, ticket_);
  if (r < 0) return meltrin_client_trpc_map_return_codes(r);
  replyLength_ = r;
  return 0;
}

int trpc_wire_call::decodeResult(const char* format, int32_t* result) {
  MELTRIN_ASSERT(std::strncmp(format, "%n", 2) == 0, "reply format starts with %n");
  if (reply_ == nullptr) return 0;
  if (trpc_sscanf(record_->version, record_->encrypt_all, in_, reply_, static_cast<size_t>(replyLength_), "%n",
                  result) != 4) {
    return restFailed(0);
  }
  return 1;
}

int trpc_wire_call::restFailed(int32_t result) {
  // A four-byte reply with a nonzero result is a plain failure code, so the connection stays up.
  // For example, replyLength_ 4 with result -5 returns -5, while any other undecodable reply marks
  // the connection dead.
  if (replyLength_ == 4 && result != 0) return result;
  state_->alive = 0;  // under the call lock, held since the request
  return MELTRIN_ERR_NO_SERVER;
}
