// Calls and their tickets. Every call of the client is started by
// trpc_nb_spawn on a pool worker or on its connection's call queue; the
// caller follows it through its MeltrinTicket with the NB_ operations, which
// run on the caller's thread and never wait unless they say so.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

enum { TRPC_SPAWN_QUEUE = 0, TRPC_SPAWN_POOL = 1, TRPC_SPAWN_QUEUE_SERVED = 2, TRPC_SPAWN_HERE = 3 };

// Starts function(argument) for the ticket; the function owns the argument
// block and frees it. Mode TRPC_SPAWN_POOL runs it on a pool worker, mode
// TRPC_SPAWN_QUEUE on the call queue of the ticket's connection (its server
// word), after the calls queued before it. TRPC_SPAWN_QUEUE_SERVED is the
// queue for a caller that then waits for the call: when no thread serves
// the queue, the caller's does, and returns once its call has run.
// TRPC_SPAWN_HERE, for a caller that waits for a pool call, runs it on the
// calling thread before returning: a worker would only take the caller's
// place. 0
// started; -61 the ticket still stands for a live call; -3 no memory or no
// worker; -10 the connection has no call queue. When it does not return 0
// the function will not run and the argument block is still the caller's.
// Initialises the client on first use.
int trpc_nb_spawn(MeltrinTicket* ticket, int (*function)(void*), void* argument, int mode);

// Progress (percent), the running total of steps and the result (-101
// while the call runs); each pointer may be null. 0, or -1 for a null
// ticket or one without a live call.
int NB_checkTicket(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result);
// Waits until the call has ended: 0, or -1.
int NB_block(MeltrinTicket* ticket);
// Asks the call to stop: 0; -6 when the ticket's connection refuses
// cancellation; -1 for a null ticket or one without a live call. A call
// that has ended keeps its result. The request reaches the calls the call's
// own work started too (the exchange of a two-hop operation, the probe of a
// connect).
//
// Bound: a cancelled call that has started ends, and NB_block or the
// caller's wait returns, within MELTRIN_CANCEL_BOUND_MS of NB_cancel,
// whether its server answers, trickles progress messages (each of which
// restarts an uncancelled call's wait for its reply) or stays silent. A
// call still waiting in its connection's queue ends as soon as the calls
// queued before it have; it sends nothing. The transport looks for a cancel
// at least once a second while it waits; below protocol version 4 the call
// then ends at once, from 4 the cancel marker goes out and the server has
// two seconds to end the call. When it has not, or when the cancel came in
// the middle of a reply, the call ends with -103 all the same and its
// connection, whose framing is lost, carries no further call (-10). The
// bound leaves a second beyond those three for the threads to be scheduled.
int NB_cancel(MeltrinTicket* ticket);
enum { MELTRIN_CANCEL_BOUND_MS = 4000 };
// Waits until the call has ended and frees its record: 0, or -1. The
// ticket may then start another call.
int NB_destroy(MeltrinTicket* ticket);

// For a caller that gave no ticket: waits, copies the outputs (each may be
// null) and frees the call's record. 0, or -1 without a live call.
int nb_wait_check_progress_and_destroy(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result);

// The transport's view of a running call's ticket.
// 1 exactly once after a cancel was requested, else 0.
int nb_check_canceled_oneshot(MeltrinTicket* ticket);
// Whether a cancel was requested for the ticket's call (delivered or not):
// 1 or 0.
int nb_cancel_requested(MeltrinTicket* ticket);
// The ticket of the call the calling thread is running (on a pool worker,
// a call queue or its own), or null: the work of a call reaches its own
// ticket.
MeltrinTicket* nb_current_ticket();
// Records a progress message: 0; 1 when a cancel was requested; -1 without
// a live call (a null ticket also writes a line to standard error).
int nb_update_progress(MeltrinTicket* ticket, float progress, int steps);

// Whether live calls other than the caller's own (the ticket's, when one is
// given) use the connection: 1 or 0.
int nb_server_handle_in_use(MeltrinServerHandle* handle, MeltrinTicket* ticket);
