// Moving protected bytes over a connection's socket.
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/scrambler.h"
#include "client/api/ticket_hooks.h"
#include "client/api/timing.h"
#include "client/api/transport.h"
#include "client/api/transport_internal.h"
#include "client/api/wire_frames.h"

trpc_protection trpc_write_protection(trpc_connection_state* state, int version, trpc_data_kind kind) {
  if (version >= 10) return {nullptr, kind == TRPC_DATA_HEADER ? state->fish_header : nullptr};
  if (state->fish_out != nullptr) return {nullptr, state->fish_out};
  return {&state->scrambler_out, nullptr};
}

trpc_protection trpc_read_protection(trpc_connection_state* state, int version) {
  if (version >= 10) return {nullptr, nullptr};
  if (state->fish_in != nullptr) return {nullptr, state->fish_in};
  return {&state->scrambler_in, nullptr};
}

static void protect(const trpc_protection& p, uint8_t* bytes, size_t n) {
  if (p.keystream != nullptr) {
    meltrin_fish_xor(p.keystream, bytes, n);
  } else if (p.scrambler != nullptr) {
    meltrin_scramble(p.scrambler, bytes, n);
  }
}

void trpc_unprotect_ahead(const trpc_protection& p, uint8_t* bytes, size_t n) {
  if (p.keystream != nullptr) {
    meltrin_fish_peek_xor(p.keystream, bytes, n);
  } else if (p.scrambler != nullptr) {
    uint32_t state = *p.scrambler;
    meltrin_scramble(&state, bytes, n);
  }
}

void trpc_unprotect(const trpc_protection& p, uint8_t* bytes, size_t n) { protect(p, bytes, n); }

// Sends all n bytes: 0, or -1 on a send error.
static int sendAll(int fd, const uint8_t* bytes, size_t n) {
  size_t sent = 0;
  while (sent < n) {
    // MSG_NOSIGNAL: a peer that went away is reported here, not by a signal.
    ssize_t w = send(fd, bytes + sent, n - sent, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) {
        std::perror("perror");
        std::fprintf(stderr, "handled sigpipe with flag %d\n", SIGPIPE);
      }
      return -1;
    }
    sent += static_cast<size_t>(w);
  }
  return 0;
}

int meltrin_sure_write(trpc_connection_state* state, const void* bytes, size_t length, trpc_protection protection) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  protect(protection, copy.data(), length);
  return sendAll(state->socket, copy.data(), length);
}

int trpc_send_protected(trpc_connection_state* state, uint8_t* frame, size_t header_length, size_t payload_length,
                        int version) {
  protect(trpc_write_protection(state, version, TRPC_DATA_HEADER), frame, header_length);
  protect(trpc_write_protection(state, version, TRPC_DATA_PAYLOAD), frame + header_length, payload_length);
  return sendAll(state->socket, frame, header_length + payload_length);
}

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up: no wait ends before its deadline.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket: 1 readable, 0 nothing yet, -1 closed descriptor.
int waitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  int r = poll(&p, 1, ms);
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  return (p.revents & POLLNVAL) != 0 ? -1 : 1;
}

// Looks at the watched ticket: 0 to go on, TRPC_CANCELLED to end the read.
// Writes the cancel marker where a message's header is awaited.
int watchCancel(trpc_connection_state* state, trpc_cancel_watch* watch, trpc_read_place place) {
  if (!watch->seen && trpc_ticket_canceled_oneshot(watch->ticket)) {
    watch->seen = true;
    watch->deadline = Clock::now() + std::chrono::milliseconds(trpc_timing_get().cancel_grace_ms);
    if (state->version < 4) return TRPC_CANCELLED;
    watch->marker_due = true;
  }
  if (watch->marker_due && place == TRPC_READ_BETWEEN_MESSAGES) {
    watch->marker_due = false;
    meltrin_sure_write(state, &kTrpcCancelMarker, 1, trpc_write_protection(state, state->version, TRPC_DATA_HEADER));
  }
  return watch->seen && Clock::now() >= watch->deadline ? TRPC_CANCELLED : 0;
}

constexpr int kTimeUp = -1;

// Looks at the watched ticket, then how long the next wait may be:
// TRPC_CANCELLED, kTimeUp when the deadline has passed, else milliseconds.
int nextWait(trpc_connection_state* state, const trpc_wait& wait, trpc_cancel_watch* watch, trpc_read_place place) {
  const bool watching = watch != nullptr && watch->ticket != nullptr;
  if (watching && watchCancel(state, watch, place) != 0) return TRPC_CANCELLED;
  int ms = wait.slice_ms;
  if (wait.has_deadline) {
    ms = millisecondsLeft(wait.deadline);
    if (ms == 0) return kTimeUp;
  }
  if (watching) {
    int slice = watch->seen ? millisecondsLeft(watch->deadline) : wait.cancel_poll_ms;
    if (ms > slice) ms = slice;
  }
  return ms;
}

// Gives the socket a receive time-out of ms (> 0), so that a receive that
// waits ends within it: whether it has one.
bool receiveTimeout(trpc_connection_state* state, int ms) {
  if (state->receive_timeout_ms == ms) return true;
  timeval t{ms / 1000, (ms % 1000) * 1000};
  if (setsockopt(state->socket, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) != 0) return false;
  state->receive_timeout_ms = ms;
  return true;
}

}  // namespace

int trpc_wait_readable(trpc_connection_state* state, const trpc_wait& wait, trpc_cancel_watch* watch,
                       trpc_read_place place) {
  int ms = nextWait(state, wait, watch, place);
  if (ms == TRPC_CANCELLED) return TRPC_CANCELLED;
  if (ms == kTimeUp) return 0;
  int ready = waitReadable(state->socket, ms);
  return ready < 0 ? -1 : 1;
}

ssize_t trpc_peek_waiting(trpc_connection_state* state, const trpc_wait& wait, trpc_cancel_watch* watch,
                          trpc_read_place place, uint8_t* out, size_t n) {
  int ms = nextWait(state, wait, watch, place);
  if (ms == TRPC_CANCELLED) return TRPC_CANCELLED;
  if (ms == kTimeUp) return TRPC_TIME_UP;
  // When a whole cancel poll fits in the wait, the look itself waits, bounded
  // by the socket's receive time-out: one system call instead of two.
  if (wait.cancel_poll_ms > 0 && ms >= wait.cancel_poll_ms && receiveTimeout(state, wait.cancel_poll_ms)) {
    return recv(state->socket, out, n, MSG_PEEK);
  }
  if (waitReadable(state->socket, ms) < 0) {
    errno = EBADF;
    return -1;
  }
  return recv(state->socket, out, n, MSG_PEEK | MSG_DONTWAIT);
}

trpc_wait trpc_wait_for(int timeout_ms, const trpc_timing& timing) {
  trpc_wait w;
  w.has_deadline = timeout_ms >= 0;
  w.deadline = Clock::now() + std::chrono::milliseconds(w.has_deadline ? timeout_ms : 0);
  w.slice_ms = timing.idle_slice_ms;
  w.cancel_poll_ms = timing.cancel_poll_ms;
  return w;
}

ssize_t meltrin_sure_read(trpc_connection_state* state, void* buffer, size_t length, int timeout_ms,
                          trpc_protection protection, trpc_cancel_watch* watch, trpc_read_place place) {
  auto* out = static_cast<uint8_t*>(buffer);
  const trpc_wait wait = trpc_wait_for(timeout_ms, trpc_timing_get());
  const bool watching = watch != nullptr && watch->ticket != nullptr;
  if (watching && watchCancel(state, watch, place) != 0) return TRPC_CANCELLED;
  size_t got = 0;
  if (state->socket < 0) return 0;
  // What has arrived is taken first; the wait comes only when nothing has.
  while (got < length) {
    ssize_t n = recv(state->socket, out + got, length - got, MSG_DONTWAIT);
    if (n > 0) {
      protect(protection, out + got, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return -1;  // the peer closed the connection
    if (errno == EINTR) continue;
    if (errno == EBADF) break;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    int ready = trpc_wait_readable(state, wait, watch, place);
    if (ready == TRPC_CANCELLED) return TRPC_CANCELLED;
    if (ready < 0) break;
    if (ready == 0) {
      // The time is up: whatever came meanwhile, then the bytes so far.
      n = recv(state->socket, out + got, length - got, MSG_DONTWAIT);
      if (n > 0) {
        protect(protection, out + got, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
      }
      break;
    }
  }
  return static_cast<ssize_t>(got);
}
