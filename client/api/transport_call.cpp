// One framed exchange: the request (header and payload) out in one send,
// progress messages and the final reply in. A reply's header is looked at
// before it is taken, so that its length text is read whole and no byte of
// the next message is consumed.
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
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

// A message's header as far as it is known: `taken` bytes read, then
// `pending` more that complete it, looked at but still in the socket.
struct ReplyHead {
  uint8_t bytes[kTrpcMaxReplyHeader];
  size_t taken = 0;
  size_t pending = 0;
  bool progress = false;
  int32_t length = 0;
};

// Of n bytes that follow `known` header bytes, how many belong to the
// header: up to its "/" after the first 16 (then *complete), else all.
size_t headerPart(const uint8_t* next, size_t n, size_t known, bool* complete) {
  for (size_t i = 0; i < n; ++i) {
    if (known + i >= kTrpcReplyHeaderLength && next[i] == '/') {
      *complete = true;
      return i + 1;
    }
  }
  *complete = false;
  return n;
}

// Receives exactly n bytes that are known to be there.
bool takeAvailable(int fd, uint8_t* out, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, out, n, MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// The code of a header that ends early: before its 16 bytes the wait for
// the reply ran out (the cancel marker goes out) or the read failed; after
// them the length text could not be read.
int headerEnded(trpc_connection_state* s, const ReplyHead& head, bool timedOut) {
  if (head.taken >= kTrpcReplyHeaderLength) return TRPC_UNREADABLE_LENGTH;
  if (!timedOut) return TRPC_READ_ERROR;
  writeCancelMarker(s);
  return TRPC_NO_REPLY_HEADER;
}

// Waits for the next message's header and reads it up to its "/", but for
// its last bytes, which stay pending for the caller to take with the
// payload. The 16 header bytes may take the call's time-out (< 0: none);
// each byte of the length text 2 seconds. Right after a request nothing
// can have come yet: with waitFirst the first look waits. The socket is
// looked at at least once, also without time left. 0, or an internal code.
int awaitHeader(trpc_connection_state* s, const trpc_timing& timing, int timeoutMs, trpc_cancel_watch* watch,
                bool waitFirst, ReplyHead* head) {
  const trpc_protection protection = trpc_read_protection(s, s->version);
  const trpc_wait forHeader = trpc_wait_for(timeoutMs, timing);
  trpc_wait forByte = trpc_wait_for(timing.length_byte_ms, timing);
  if (s->socket < 0) return headerEnded(s, *head, true);
  bool wait = waitFirst;
  for (bool looked = false;; looked = true) {
    uint8_t* next = head->bytes + head->taken;
    const size_t room = sizeof head->bytes - head->taken;
    ssize_t n = -1;
    if (wait) {
      const bool inHeader = head->taken < kTrpcReplyHeaderLength;
      n = trpc_peek_waiting(s, inHeader ? forHeader : forByte, watch,
                            inHeader ? TRPC_READ_BETWEEN_MESSAGES : TRPC_READ_INSIDE_MESSAGE, next, room);
      if (n == TRPC_CANCELLED) return TRPC_CANCELLED;
      if (n == TRPC_TIME_UP && looked) return headerEnded(s, *head, true);
    }
    if (!wait || n == TRPC_TIME_UP) n = recv(s->socket, next, room, MSG_PEEK | MSG_DONTWAIT);
    wait = false;
    if (n > 0) {
      trpc_unprotect_ahead(protection, next, static_cast<size_t>(n));
      bool complete = false;
      size_t part = headerPart(next, static_cast<size_t>(n), head->taken, &complete);
      size_t known = head->taken + part;
      if (known >= kTrpcReplyHeaderLength) {
        head->progress = std::memcmp(head->bytes, kTrpcProgressHeader, kTrpcReplyHeaderLength) == 0;
        if (!head->progress && std::memcmp(head->bytes, kTrpcReplyHeader, kTrpcReplyHeaderLength) != 0) {
          return TRPC_BAD_REPLY_HEADER;
        }
      }
      if (complete) {
        head->pending = part;
        const char* text = reinterpret_cast<const char*>(head->bytes) + kTrpcReplyHeaderLength;
        return trpc_parse_reply_length(text, known - kTrpcReplyHeaderLength - 1, &head->length) ? 0 : TRPC_BAD_LENGTH;
      }
      if (known == sizeof head->bytes) return TRPC_LONG_LENGTH;
      // All of it is header: take it, and wait for the rest.
      if (!takeAvailable(s->socket, next, part)) return headerEnded(s, *head, false);
      trpc_unprotect(protection, next, part);  // the same bytes, now with the state advanced
      head->taken = known;
      forByte = trpc_wait_for(timing.length_byte_ms, timing);  // the length text's next byte has its own time
      continue;
    }
    if (n == 0) return headerEnded(s, *head, false);  // the peer closed the connection
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return headerEnded(s, *head, errno == EBADF);
    wait = true;
  }
}

// Takes a header's pending bytes and as much of its payload as has come,
// in one receive: the payload bytes taken, or -1.
ssize_t takeHeaderEnd(trpc_connection_state* s, ReplyHead* head, uint8_t* payload, size_t length) {
  iovec parts[2] = {{head->bytes + head->taken, head->pending}, {payload, length}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = length > 0 ? 2 : 1;
  ssize_t n;
  do {
    n = recvmsg(s->socket, &message, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < static_cast<ssize_t>(head->pending)) {
    // Looked at, so there: only a failed descriptor gets here.
    return -1;
  }
  const trpc_protection protection = trpc_read_protection(s, s->version);
  trpc_unprotect(protection, head->bytes + head->taken, head->pending);
  head->taken += head->pending;
  head->pending = 0;
  size_t got = static_cast<size_t>(n) - parts[0].iov_len;
  trpc_unprotect(protection, payload, got);
  return static_cast<ssize_t>(got);
}

// Reads messages until the final reply: its length (the payload, in the
// connection's reply buffer, in *payload), the code the server sent as its
// length, or an internal code. Every progress message restarts the wait for
// the next header, unless the call was cancelled: then it ends by the
// watch's deadline.
int readReply(trpc_connection_state* s, const trpc_timing& timing, int timeoutMs, MeltrinTicket* ticket,
              const uint8_t** payload) {
  trpc_cancel_watch watch(ticket);
  for (bool first = true;; first = false) {
    ReplyHead head;
    if (int r = awaitHeader(s, timing, timeoutMs, &watch, first, &head); r != 0) return lost(s, r);
    if (head.length > kTrpcMaxPayload) return lost(s, TRPC_NO_PAYLOAD_MEMORY);
    const size_t length = head.length > 0 ? static_cast<size_t>(head.length) : 0;
    uint8_t* room = length > 0 ? trpc_buffer_room(&s->reply, length) : nullptr;
    if (length > 0 && room == nullptr) return lost(s, TRPC_NO_PAYLOAD_MEMORY);
    ssize_t got = takeHeaderEnd(s, &head, room, length);
    if (got < 0) return lost(s, TRPC_UNREADABLE_LENGTH);
    if (static_cast<size_t>(got) < length) {
      size_t rest = length - static_cast<size_t>(got);
      ssize_t n = meltrin_sure_read(s, room + got, rest, timing.payload_ms, trpc_read_protection(s, s->version),
                                    &watch, TRPC_READ_INSIDE_MESSAGE);
      if (n != static_cast<ssize_t>(rest)) return lost(s, n == TRPC_CANCELLED ? TRPC_CANCELLED : TRPC_SHORT_PAYLOAD);
    }
    if (!head.progress) {
      *payload = room;
      return head.length;  // a negative length is the server's own code: the stream is in step
    }
    float percent;
    int steps;
    if (room != nullptr && trpc_parse_progress(room, length, &percent, &steps)) {
      trpc_ticket_update_progress(ticket, percent, steps);
    }
  }
}

}  // namespace

bool trpc_exchange_cancelled(MeltrinTicket* ticket) {
  return ticket != nullptr && trpc_ticket_canceled_oneshot(ticket) != 0;
}

trpc_connection_state* trpc_exchange_state(int id) { return id >= 0 ? meltrin_lookup_connection_state(id) : nullptr; }

uint8_t* trpc_request_room(trpc_connection_state* s, const char* operation, size_t payload_length) {
  if (s == nullptr) return nullptr;
  size_t header = trpc_request_header_room(operation);
  uint8_t* block = trpc_buffer_room(&s->request, header + payload_length);
  return block != nullptr ? block + header : nullptr;
}

int trpc_exchange_locked(trpc_connection_state* s, const char* operation, int payload_length, int64_t position,
                         const uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag,
                         MeltrinTicket* ticket) {
  *reply = nullptr;
  if (s == nullptr) return TRPC_NEGATIVE_ID;
  if (!s->alive) return TRPC_NOT_ALIVE;
  const trpc_timing timing = trpc_timing_get();

  // The header goes right before the payload, which waits in its room.
  const size_t room = trpc_request_header_room(operation);
  if (s->request.data == nullptr || s->request.capacity < room + static_cast<size_t>(payload_length)) {
    return TRPC_NO_PAYLOAD_MEMORY;
  }
  char* frame = reinterpret_cast<char*>(s->request.data);
  size_t header = trpc_format_request_header(frame, operation, version, major, minor, flag, payload_length, position);
  std::memmove(frame + room - header, frame, header);
  trpc_send_protected(s, s->request.data + room - header, header, static_cast<size_t>(payload_length), s->version);
  if (flag != 0 && version >= 9) return TRPC_NO_WAIT;
  return readReply(s, timing, timeout_ms, ticket, reply);
}

int trpc_call_locked(trpc_connection_state* s, const char* operation, const uint8_t* payload, int payload_length,
                     int64_t position, uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag,
                     MeltrinTicket* ticket) {
  if (reply != nullptr) *reply = nullptr;
  if (trpc_exchange_cancelled(ticket)) return TRPC_CANCELLED;
  size_t length = payload_length > 0 ? static_cast<size_t>(payload_length) : 0;
  if (s != nullptr) {
    uint8_t* room = trpc_request_room(s, operation, length);
    if (room != nullptr && length > 0) std::memcpy(room, payload, length);
  }
  const uint8_t* answer = nullptr;
  int r = trpc_exchange_locked(s, operation, static_cast<int>(length), position, &answer, version, major, minor,
                               timeout_ms, flag, ticket);
  // The caller's own copy of the payload.
  if (r > 0 && reply != nullptr) {
    *reply = static_cast<uint8_t*>(meltrin_core_malloc(static_cast<size_t>(r)));
    if (*reply == nullptr) return TRPC_NO_PAYLOAD_MEMORY;
    std::memcpy(*reply, answer, static_cast<size_t>(r));
  }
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
