// The record of one started call, shared by the tickets, the worker pool and
// the call queues. Owned by the client from trpc_nb_spawn until it is freed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "client/api/client_types.h"

struct meltrin_hshx;

struct trpc_call_record {
  MeltrinTicket* owner = nullptr;  // the ticket it was started with
  int (*function)(void*) = nullptr;
  void* argument = nullptr;        // the function's; it frees it
  // Who still uses the record: its ticket (until the record is freed from
  // it), the thread that runs it (until it has ended), each thread waiting
  // for it and each call its work started. The last one frees it.
  std::atomic<int> users{2};
  std::mutex mutex;                // guards what follows, and the links of its children
  std::condition_variable ended_signal;
  bool ended = false;
  float progress = 0;              // percent done
  int32_t steps = 0;               // running total of the progress messages' steps
  int cancel_requested = 0;
  int cancel_delivered = 0;
  int32_t result = MELTRIN_CALL_RUNNING;
  // The calls this call's own work started (a two-hop call's exchange, a
  // connect's probe), which a cancel of this call reaches too. A child
  // holds its parent as a user; its sibling link is guarded by the parent.
  trpc_call_record* parent = nullptr;
  trpc_call_record* first_child = nullptr;
  trpc_call_record* next_sibling = nullptr;
  MeltrinServerHandle* counted = nullptr;  // the connection whose in-use count holds this call
  meltrin_hshx* counted_extension = nullptr;
};

// Runs the call's function and completes the call: progress 100, one more
// step, the result stored, its waiters woken. before_end, when given, runs
// between the function's return and the moment the call is seen to end.
// The record may be freed as soon as this returns; the caller touches it no
// more. While the function runs, the thread's current call
// (nb_current_ticket) is this one.
void nb_run_call(trpc_call_record* call, void (*before_end)(void*) = nullptr, void* context = nullptr);
