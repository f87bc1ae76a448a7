#include "client/api/call_queue.h"

#include "client/api/call_record.h"
#include "client/api/client_types.h"
#include "client/api/connection_state.h"
#include "client/api/queue.h"
#include "client/api/worker_pool.h"

namespace {

using Lock = std::unique_lock<std::mutex>;

// Serves the queue: runs its calls one by one until it is empty, or until
// `mine` has run, then hands the queue to a pool worker when calls remain.
// The thread that serves a queue is the only one taking calls out of it.
void serve(trpc_connection_state* s, const trpc_call_record* mine);

void serveAll(void* state) { serve(static_cast<trpc_connection_state*>(state), nullptr); }

// Serving stops: nobody serves the queue any more. Under its lock.
void stopServing(trpc_connection_state* s) {
  s->queue_served = false;
  s->queue_idle.notify_all();
}

void serve(trpc_connection_state* s, const trpc_call_record* mine) {
  for (;;) {
    trpc_call_record* call;
    {
      Lock held(s->queue_mutex);
      if (s->queue->num_elems == 0) return stopServing(s);
      call = static_cast<trpc_call_record*>(q_dq(s->queue));
    }
    const bool last = call == mine;
    nb_run_call(call);
    if (last) break;
  }
  {
    Lock held(s->queue_mutex);
    if (s->queue->num_elems == 0) return stopServing(s);
  }
  // Without a worker to be had, this thread goes on.
  if (nb_dispatch_job(serveAll, s) != 0) serve(s, nullptr);
}

}  // namespace

int meltrin_init_packager(MeltrinServerHandle* handle) {
  if (handle->connection_id < 0) return MELTRIN_ERR_NO_MEMORY;
  trpc_connection_state* s = meltrin_lookup_connection_state(handle->connection_id);
  if (s == nullptr) return MELTRIN_ERR_NO_MEMORY;
  Lock held(s->queue_mutex);
  if (s->queue != nullptr) return MELTRIN_ERR_NO_MEMORY;
  s->queue = q_new(0, 0);
  s->queue_served = false;
  s->queue_stop = false;
  return 0;
}

void meltrin_uninit_packager(MeltrinServerHandle* handle) {
  int id = handle->connection_id;
  trpc_connection_state* s = id >= 0 ? meltrin_find_connection_state(id) : nullptr;
  handle->connection_id = -2;
  if (s != nullptr) {
    Lock held(s->queue_mutex);
    if (s->queue != nullptr) {
      s->queue_stop = true;
      s->queue_idle.wait(held, [s] { return !s->queue_served; });
      q_delete(s->queue);
      s->queue = nullptr;
    }
  }
  // A bridged connection has no transport to free its state.
  if (s != nullptr && handle->bridge_state != 0) meltrin_free_connection_state(s);
  handle->connection_id = -1;
}

int meltrin_enq_fncall(int connection_id, trpc_call_record* call, bool serve_here) {
  trpc_connection_state* s = meltrin_find_connection_state(connection_id);
  if (s == nullptr) return -1;
  bool start;
  {
    Lock held(s->queue_mutex);
    if (s->queue == nullptr || s->queue_stop) return -1;
    q_enq(s->queue, call);
    start = !s->queue_served;
    s->queue_served = true;
  }
  if (!start) return 0;
  if (serve_here || nb_dispatch_job(serveAll, s) != 0) serve(s, serve_here ? call : nullptr);
  return 0;
}

trpc_call_record* meltrin_dq_fncall(int connection_id) {
  trpc_connection_state* s = meltrin_find_connection_state(connection_id);
  if (s == nullptr) return nullptr;
  Lock held(s->queue_mutex);
  if (s->queue == nullptr || s->queue->num_elems == 0) return nullptr;
  return static_cast<trpc_call_record*>(q_dq(s->queue));
}
