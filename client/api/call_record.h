// The record of one started call, shared by the tickets, the worker pool and
// the call queues. Owned by the client from trpc_nb_spawn until it is freed.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

struct meltrin_mutex;
struct meltrin_hshx;

struct trpc_call_record {
  MeltrinTicket* owner;          // the ticket it was started with
  int (*function)(void*);
  void* argument;                // the function's; it frees it
  meltrin_mutex* done;           // given once when the call has ended
  // Guarded by the ticket lock:
  float progress;                // percent done
  int32_t steps;                 // running total of the progress messages' steps
  int cancel_requested;
  int cancel_delivered;
  int32_t result;                // -101 while running
  MeltrinServerHandle* counted;  // the connection whose in-use count holds this call
  meltrin_hshx* counted_extension;
  int waiters;                   // threads waiting on done
  // The calls this call's own work started (a two-hop call's exchange, a
  // connect's probe), which a cancel of this call reaches too.
  trpc_call_record* parent;
  trpc_call_record* first_child;
  trpc_call_record* next_sibling;
};

// Runs the call's function and completes the call: progress 100, one more
// step, the result stored, done given. The record may be freed as soon as
// this returns; the caller touches it no more. While the function runs, the
// thread's current call (nb_current_ticket) is this one.
void nb_run_call(trpc_call_record* call);
