// The client's worker pool: permanent workers that live for the process, and
// extra workers made for a call that finds none idle, which end after
// staying idle for the configured time-out. Also the client's first-use
// initialisation.
#pragma once

struct trpc_call_record;

// Runs once per process, on the first call that needs it; a caller that
// arrives meanwhile waits for it. Makes the pool as "./meltrin.conf" says
// and runs the transport's process-wide set-up. Ends the process with status -2
// when the pool cannot be made and -1 when the set-up fails.
void _meltrin_initialize();

// Makes the pool: the live-call set and the permanent workers. 0, or -1 when
// the set of live calls cannot be made. Only the first call has an effect.
int nb_initialize(int workers, int idle_timeout_seconds);

// Hands the call to an idle worker, or to a new extra one: 0, or -1 when no
// worker can be had.
int nb_dispatch(trpc_call_record* call);
// The same for any job: job(argument) runs on the worker.
int nb_dispatch_job(void (*job)(void*), void* argument);

// The pool's workers at this moment (for tests and diagnostics).
struct nb_pool_census {
  int permanent;
  int extra;  // alive
  int idle;
  int busy;
};
nb_pool_census nb_census();

// Whether the live-call set and the ticket lock exist (tickets.cpp).
bool nb_tickets_ready();
