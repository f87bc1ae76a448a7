#include "client/api/call_queue.h"

#include <pthread.h>

#include "client/api/call_record.h"
#include "client/api/client_types.h"
#include "client/api/connection_state.h"
#include "client/api/mutex.h"
#include "client/api/queue.h"

namespace {

class QueueLock : public meltrin_held {
 public:
  explicit QueueLock(trpc_connection_state* s) : meltrin_held(s->queue_lock) {}
};

trpc_call_record* takeFirst(trpc_connection_state* s, bool* stopping) {
  QueueLock lock(s);
  *stopping = s->queue_stop != 0;
  return s->queue->num_elems > 0 ? static_cast<trpc_call_record*>(q_dq(s->queue)) : nullptr;
}

// The queue thread. Each signal stands for a queued call or the stop; a
// wake drains the queue, so a signal lost at the semaphore's maximum never
// strands a call.
void* do_packaging(void* arg) {
  auto* s = static_cast<trpc_connection_state*>(arg);
  for (;;) {
    mutex_take(s->queue_signal);
    bool stopping = false;
    while (trpc_call_record* call = takeFirst(s, &stopping)) nb_run_call(call);
    if (stopping) return nullptr;
  }
}

void dropQueue(trpc_connection_state* s) {
  q_delete(s->queue);
  mutex_destroy(s->queue_lock);
  mutex_destroy(s->queue_signal);
  s->queue = nullptr;
  s->queue_lock = nullptr;
  s->queue_signal = nullptr;
}

}  // namespace

int meltrin_init_packager(MeltrinServerHandle* handle) {
  if (handle->connection_id < 0) return MELTRIN_ERR_NO_MEMORY;
  trpc_connection_state* s = meltrin_lookup_connection_state(handle->connection_id);
  if (s == nullptr || s->queue != nullptr) return MELTRIN_ERR_NO_MEMORY;
  s->queue_lock = mutex_create(MELTRIN_MUTEX_LOCK);
  s->queue_signal = mutex_create(MELTRIN_MUTEX_COUNTING);
  if (s->queue_lock == nullptr || s->queue_signal == nullptr) {
    mutex_destroy(s->queue_lock);
    mutex_destroy(s->queue_signal);
    s->queue_lock = s->queue_signal = nullptr;
    return MELTRIN_ERR_NO_MEMORY;
  }
  mutex_take(s->queue_signal);
  s->queue = q_new(0, 0);
  s->queue_stop = 0;
  if (pthread_create(&s->queue_thread, nullptr, do_packaging, s) != 0) {
    dropQueue(s);
    return MELTRIN_ERR_NO_MEMORY;
  }
  return 0;
}

void meltrin_uninit_packager(MeltrinServerHandle* handle) {
  int id = handle->connection_id;
  trpc_connection_state* s = id >= 0 ? meltrin_find_connection_state(id) : nullptr;
  handle->connection_id = -2;
  if (s != nullptr && s->queue != nullptr) {
    {
      QueueLock lock(s);
      s->queue_stop = 1;
    }
    mutex_give(s->queue_signal);
    pthread_join(s->queue_thread, nullptr);
    dropQueue(s);
  }
  // A bridged connection has no transport to free its state.
  if (s != nullptr && handle->bridge_state != 0) meltrin_free_connection_state(s);
  handle->connection_id = -1;
}

int meltrin_enq_fncall(int connection_id, trpc_call_record* call) {
  trpc_connection_state* s = connection_id >= 0 ? meltrin_find_connection_state(connection_id) : nullptr;
  if (s == nullptr || s->queue == nullptr) return -1;
  {
    QueueLock lock(s);
    if (s->queue_stop) return -1;
    q_enq(s->queue, call);
  }
  mutex_give(s->queue_signal);
  return 0;
}

trpc_call_record* meltrin_dq_fncall(int connection_id) {
  trpc_connection_state* s = connection_id >= 0 ? meltrin_find_connection_state(connection_id) : nullptr;
  if (s == nullptr || s->queue == nullptr) return nullptr;
  bool stopping;
  return takeFirst(s, &stopping);
}
