// Each connection's call queue: its calls run one at a time, in the order
// they were queued. The queue has no thread of its own: a pool worker
// serves it while it holds calls, or a thread that waits for a call it
// queued serves it up to that call, then hands the rest to a worker.
#pragma once

struct MeltrinServerHandle;
struct trpc_call_record;

// Makes the queue of the record's connection id (the connection state is
// made when a bridged id has none): 0, or -3.
int meltrin_init_packager(MeltrinServerHandle* handle);
// Stops the queue: calls already queued still run; then the queue goes. A
// bridged connection's state goes with it. The record's connection id is
// -1 afterwards.
void meltrin_uninit_packager(MeltrinServerHandle* handle);
// Appends a call to the queue of a connection id: 0, or -1 when that
// connection has no running queue. With serve_here the calling thread
// serves the queue when nobody does, until this call has run.
int meltrin_enq_fncall(int connection_id, trpc_call_record* call, bool serve_here = false);
// Takes the first queued call out of the queue, or null.
trpc_call_record* meltrin_dq_fncall(int connection_id);
