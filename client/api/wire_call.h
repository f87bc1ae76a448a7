// The wire call of an operation: encodes the request, runs the exchange and
// decodes the reply, in the connection's own buffers. It runs as a call of
// the connection's queue (the readiness check and the capability probe's
// test session aside), so the connection's item keystreams advance in the
// order the bytes travel.
//
//   trpc_wire_call w(record, "DEV_getInfo", kDeviceService, ticket);
//   if (int r = w.request("%O%n", trpc_wants(info), index); r != 0) return r;
//   if (int r = w.exchange(); r != 0) return r;
//   return w.reply("%n%08*{", info, kMeltrinDeviceInfoFormat, kMeltrinDeviceInfoTable);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "client/api/client_types.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/mutex.h"
#include "client/api/transport.h"

struct meltrin_fish;

// A service's version, sent with each of its exchanges.
struct trpc_service {
  int major;
  int minor;
};

// The presence marker ("%O") of an out-parameter: whether the caller wants it.
template <typename T>
int trpc_wants(const T* out) {
  return out != nullptr ? 1 : 0;
}

class trpc_wire_call {
 public:
  // The record is the connection record (a session operation's record is
  // its session handle's). The ticket is the one the exchange runs under.
  trpc_wire_call(MeltrinServerHandle* record, const char* name, trpc_service service, MeltrinTicket* ticket);
  ~trpc_wire_call();
  trpc_wire_call(const trpc_wire_call&) = delete;
  trpc_wire_call& operator=(const trpc_wire_call&) = delete;

  // Encodes the request (values in wire order) into the connection's
  // request buffer: 0; -3 without memory; -103 when the call was cancelled
  // before, and then nothing is encoded, so that the connection's item
  // keystream stays as it was. From here until the wire call ends the
  // connection's call lock is held: the keystream position read now is the
  // one the request goes out at, and the reply is decoded from the
  // connection's reply buffer.
  template <typename... Values>
  int request(const char* format, Values... values) {
    holdConnection();
    if (trpc_exchange_cancelled(ticket_)) return MELTRIN_ERR_CANCELLED;
    position_ = outgoingPosition();
    const int tally = trpc_tally(record_->version, format, nullptr, values...);
    if (state_ == nullptr) {
      length_ = tally;  // no connection: the exchange says so
      return 0;
    }
    uint8_t* room = trpc_request_room(state_, name_, static_cast<size_t>(tally));
    if (room == nullptr) return MELTRIN_ERR_NO_MEMORY;
    length_ = trpc_encode(record_->version, record_->encrypt_all, out_, room, static_cast<size_t>(tally), format,
                          values...);
    return 0;
  }

  // Sends the request and waits for the reply: 0, or the public code of a
  // failed exchange.
  int exchange();

  // Decodes the reply under its format, which starts with the result
  // "%n"; the destinations follow the result in wire order. Returns the
  // server's result. A reply without payload gives 0 and writes nothing. A
  // reply that holds only a failure code gives that code. Any other reply
  // that does not decode gives -9, writes nothing, and stops the connection
  // (its item keystream is out of step).
  template <typename... Destinations>
  int reply(const char* format, Destinations... destinations) {
    int32_t result = 0;
    int head = decodeResult(format, &result);
    if (head <= 0) return head < 0 ? head : result;
    const char* rest = format + 2;
    if (*rest == '\0') return result;
    size_t left = static_cast<size_t>(replyLength_) - 4;
    int used = trpc_sscanf(record_->version, record_->encrypt_all, in_, reply_ + 4, left, rest, destinations...);
    return used >= 0 ? result : restFailed(result);
  }

  // Whether a reply came that is too short to hold its leading result.
  bool replyTooShort() const { return reply_ != nullptr && replyLength_ < 4; }

 private:
  void holdConnection();
  int64_t outgoingPosition() const;
  // The leading result: 1 decoded (more may follow), 0 no payload, or -9.
  int decodeResult(const char* format, int32_t* result);
  int restFailed(int32_t result);

  MeltrinServerHandle* record_;
  const char* name_;
  trpc_service service_;
  MeltrinTicket* ticket_;
  trpc_connection_state* state_;
  meltrin_fish* in_;
  meltrin_fish* out_;
  std::optional<meltrin_held> held_;  // the call lock, from request() to the end
  int64_t position_ = 0;
  int length_ = 0;
  const uint8_t* reply_ = nullptr;     // in the connection's reply buffer
  int replyLength_ = 0;
};
