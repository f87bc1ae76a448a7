// Transport pieces shared between its own files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "client/api/timing.h"
#include "client/api/transport.h"

struct MeltrinTicket;
struct trpc_buffer;

// trpc_call with the time-out in milliseconds (< 0: no limit).
int trpc_call_ms(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
                 uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag, MeltrinTicket* ticket);

// Undoes the protection of bytes read (advancing its state), or of bytes
// not taken yet (leaving it as it was).
void trpc_unprotect(const trpc_protection& protection, uint8_t* bytes, size_t n);
void trpc_unprotect_ahead(const trpc_protection& protection, uint8_t* bytes, size_t n);

// Protects a request in place, its header as header and its payload as
// payload, and sends it whole in one go: 0, or -1 on a send error.
int trpc_send_protected(trpc_connection_state* state, uint8_t* frame, size_t header_length, size_t payload_length,
                        int version);

// How long a read may wait for bytes.
struct trpc_wait {
  bool has_deadline = false;
  std::chrono::steady_clock::time_point deadline{};
  int slice_ms = 0;        // a wait without deadline, in slices
  int cancel_poll_ms = 0;  // longest wait between looks at a watched ticket
};
trpc_wait trpc_wait_for(int timeout_ms, const trpc_timing& timing);

// Looks at the watched ticket, then waits until the socket may have bytes,
// for at most a slice: TRPC_CANCELLED, 0 when the deadline has passed, -1
// for a closed descriptor, 1 to look at the socket again.
int trpc_wait_readable(trpc_connection_state* state, const trpc_wait& wait, trpc_cancel_watch* watch,
                       trpc_read_place place);

// Looks at up to n bytes of the socket without taking them, waiting for
// them as trpc_wait_readable does, for at most a slice: the bytes seen; 0
// when the peer closed; -1 with errno (EAGAIN or EWOULDBLOCK: nothing yet,
// look again); TRPC_CANCELLED; TRPC_TIME_UP when the deadline had passed.
enum { TRPC_TIME_UP = -2 };
ssize_t trpc_peek_waiting(trpc_connection_state* state, const trpc_wait& wait, trpc_cancel_watch* watch,
                          trpc_read_place place, uint8_t* out, size_t n);
