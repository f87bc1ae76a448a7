// Each connection's call queue: its calls run one at a time, in the order
// they were queued, on the connection's own queue thread.
#pragma once

struct MeltrinServerHandle;
struct trpc_call_record;

// Makes the queue of the record's connection id (the connection state is
// made when a bridged id has none) and starts its thread: 0, or -3.
int meltrin_init_packager(MeltrinServerHandle* handle);
// Stops the queue: calls already queued still run; then the thread ends and
// the queue goes. A bridged connection's state goes with it. The record's
// connection id is -1 afterwards.
void meltrin_uninit_packager(MeltrinServerHandle* handle);
// Appends a call to the queue of a connection id: 0, or -1 when that
// connection has no running queue.
int meltrin_enq_fncall(int connection_id, trpc_call_record* call);
// The first queued call, or null.
trpc_call_record* meltrin_dq_fncall(int connection_id);
