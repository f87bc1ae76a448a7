// One framed exchange: request header and payload out, progress messages
// and the final reply in.
#include <cstring>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/mutex.h"
#include "client/api/ticket_hooks.h"
#include "client/api/timing.h"
#include "client/api/transport.h"
#include "client/api/transport_internal.h"
#include "client/api/wire_frames.h"

namespace {

class CallLock : public meltrin_held {
 public:
  explicit CallLock(trpc_connection_state* s) : meltrin_held(s != nullptr ? s->call_lock : nullptr) {}
};

void writeCancelMarker(trpc_connection_state* s) {
  meltrin_sure_write(s, &kTrpcCancelMarker, 1, trpc_write_protection(s, s->version, TRPC_DATA_HEADER));
}

// A failure the reader found itself: the stream is out of step, and a late
// or half-read reply must never be taken for the next call's.
int lost(trpc_connection_state* s, int code) {
  s->alive = 0;
  return code;
}

// Reads the length text up to "/": the value, or an internal code.
int readLength(trpc_connection_state* s, const trpc_timing& timing, trpc_cancel_watch* watch, int32_t* value) {
  char text[kTrpcMaxLengthCharacters];
  int n = 0;
  for (;;) {
    char c;
    ssize_t r = meltrin_sure_read(s, &c, 1, timing.length_byte_ms, trpc_read_protection(s, s->version), watch,
                                  TRPC_READ_INSIDE_MESSAGE);
    if (r == TRPC_CANCELLED) return TRPC_CANCELLED;
    if (r != 1) return TRPC_UNREADABLE_LENGTH;
    if (c == '/') break;
    if (n == kTrpcMaxLengthCharacters) return TRPC_LONG_LENGTH;
    text[n++] = c;
  }
  return trpc_parse_reply_length(text, static_cast<size_t>(n), value) ? 0 : TRPC_BAD_LENGTH;
}

// Reads replies until the final one: its length (payload in *reply), the
// code the server sent as its length, or an internal code. Every progress
// message restarts the wait for the next header, unless the call was
// cancelled: then it ends by the watch's deadline.
int readReply(trpc_connection_state* s, uint8_t** reply, int timeoutMs, MeltrinTicket* ticket) {
  const trpc_timing timing = trpc_timing_get();
  trpc_cancel_watch watch(ticket);
  for (;;) {
    char head[kTrpcReplyHeaderLength];
    ssize_t n = meltrin_sure_read(s, head, sizeof head, timeoutMs, trpc_read_protection(s, s->version), &watch);
    if (n == TRPC_CANCELLED) return lost(s, TRPC_CANCELLED);
    if (n < 0) return lost(s, TRPC_READ_ERROR);
    if (static_cast<size_t>(n) < sizeof head) {
      writeCancelMarker(s);
      return lost(s, TRPC_NO_REPLY_HEADER);
    }
    bool progress = std::memcmp(head, kTrpcProgressHeader, sizeof head) == 0;
    if (!progress && std::memcmp(head, kTrpcReplyHeader, sizeof head) != 0) return lost(s, TRPC_BAD_REPLY_HEADER);

    int32_t length = 0;
    if (int r = readLength(s, timing, &watch, &length); r != 0) return lost(s, r);
    uint8_t* payload = nullptr;
    if (length > 0) {
      if (length > kTrpcMaxPayload) return lost(s, TRPC_NO_PAYLOAD_MEMORY);
      payload = static_cast<uint8_t*>(meltrin_core_malloc(static_cast<size_t>(length)));
      if (payload == nullptr) return lost(s, TRPC_NO_PAYLOAD_MEMORY);
      n = meltrin_sure_read(s, payload, static_cast<size_t>(length), timing.payload_ms,
                            trpc_read_protection(s, s->version), &watch, TRPC_READ_INSIDE_MESSAGE);
      if (n != length) {
        meltrin_core_free(payload);
        return lost(s, n == TRPC_CANCELLED ? TRPC_CANCELLED : TRPC_SHORT_PAYLOAD);
      }
    }
    if (!progress) {
      *reply = payload;
      return length;  // a negative length is the server's own code: the stream is in step
    }
    float percent;
    int steps;
    if (payload != nullptr && trpc_parse_progress(payload, static_cast<size_t>(length), &percent, &steps)) {
      trpc_ticket_update_progress(ticket, percent, steps);
    }
    meltrin_core_free(payload);
  }
}

}  // namespace

trpc_connection_state* trpc_exchange_state(int id) { return id >= 0 ? meltrin_lookup_connection_state(id) : nullptr; }

int trpc_call_locked(trpc_connection_state* s, const char* operation, const uint8_t* payload, int payload_length,
                     int64_t position, uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag,
                     MeltrinTicket* ticket) {
  if (reply != nullptr) *reply = nullptr;
  if (ticket != nullptr && trpc_ticket_canceled_oneshot(ticket)) return TRPC_CANCELLED;
  if (s == nullptr) return TRPC_NEGATIVE_ID;
  if (!s->alive) return TRPC_NOT_ALIVE;

  size_t headerLength = 0;
  char* header = trpc_request_header(operation, version, major, minor, flag, payload_length, position, &headerLength);
  if (header == nullptr) return TRPC_NO_PAYLOAD_MEMORY;
  meltrin_sure_write(s, header, headerLength, trpc_write_protection(s, s->version, TRPC_DATA_HEADER));
  meltrin_core_free(header);
  if (payload_length > 0) {
    meltrin_sure_write(s, payload, static_cast<size_t>(payload_length),
                       trpc_write_protection(s, s->version, TRPC_DATA_PAYLOAD));
  }
  if (flag != 0 && version >= 9) return TRPC_NO_WAIT;

  uint8_t* ignored = nullptr;
  int r = readReply(s, reply != nullptr ? reply : &ignored, timeout_ms, ticket);
  meltrin_core_free(ignored);
  return r;
}

int trpc_call_ms(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
                 uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag, MeltrinTicket* ticket) {
  trpc_connection_state* s = trpc_exchange_state(id);
  CallLock lock(s);
  return trpc_call_locked(s, operation, payload, payload_length, position, reply, version, major, minor, timeout_ms,
                          flag, ticket);
}

int trpc_call(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
              uint8_t** reply, int version, int major, int minor, int timeout, int flag, MeltrinTicket* ticket) {
  return trpc_call_ms(id, operation, payload, payload_length, position, reply, version, major, minor,
                      trpc_call_timeout_ms(timeout), flag, ticket);
}

void meltrin_mark_not_alive(int id) {
  trpc_connection_state* s = meltrin_find_connection_state(id);
  if (s == nullptr) return;
  CallLock lock(s);
  s->alive = 0;
}

meltrin_fish* meltrin_get_fish_state_in(int id) {
  trpc_connection_state* s = meltrin_find_connection_state(id);
  return s != nullptr ? s->fish_in : nullptr;
}

meltrin_fish* meltrin_get_fish_state_out(int id) {
  trpc_connection_state* s = meltrin_find_connection_state(id);
  return s != nullptr ? s->fish_out : nullptr;
}
