// Moving protected bytes over a connection's socket.
#include <poll.h>
#include <sys/socket.h>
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

int meltrin_sure_write(trpc_connection_state* state, const void* bytes, size_t length, trpc_protection protection) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  protect(protection, copy.data(), length);
  size_t sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL: a peer that went away is reported here, not by a signal.
    ssize_t n = send(state->socket, copy.data() + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) {
        std::perror("perror");
        std::fprintf(stderr, "handled sigpipe with flag %d\n", SIGPIPE);
      }
      return -1;
    }
    sent += static_cast<size_t>(n);
  }
  return 0;
}

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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

}  // namespace

ssize_t meltrin_sure_read(trpc_connection_state* state, void* buffer, size_t length, int timeout_ms,
                          trpc_protection protection, trpc_cancel_watch* watch, trpc_read_place place) {
  auto* out = static_cast<uint8_t*>(buffer);
  const trpc_timing timing = trpc_timing_get();
  const bool hasDeadline = timeout_ms >= 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(hasDeadline ? timeout_ms : 0);
  const bool watching = watch != nullptr && watch->ticket != nullptr;
  size_t got = 0;
  bool lastWait = false;
  if (state->socket < 0) return 0;
  while (got < length) {
    if (watching && watchCancel(state, watch, place) != 0) return TRPC_CANCELLED;
    int wait = timing.idle_slice_ms;
    if (hasDeadline) {
      wait = millisecondsLeft(deadline);
      if (wait == 0) lastWait = true;
    }
    if (watching) {
      int slice = watch->seen ? millisecondsLeft(watch->deadline) : timing.cancel_poll_ms;
      if (wait > slice) wait = slice;
    }
    int ready = waitReadable(state->socket, wait);
    if (ready < 0) return static_cast<ssize_t>(got);
    if (ready > 0) {
      ssize_t n = recv(state->socket, out + got, length - got, 0);
      if (n < 0) {
        if (errno == EBADF) return static_cast<ssize_t>(got);
        if (errno != EINTR && errno != EAGAIN) return -1;
      } else if (n == 0) {
        return -1;  // the peer closed the connection
      } else {
        protect(protection, out + got, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
      }
    }
    if (lastWait) break;
  }
  return static_cast<ssize_t>(got);
}
