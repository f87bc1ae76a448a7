#include "client/api/tickets.h"

#include <pthread.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "client/api/call_queue.h"
#include "client/api/call_record.h"
#include "client/api/connection.h"
#include "client/api/meltrin_assert.h"
#include "client/api/mutex.h"
#include "client/api/sorted_set.h"
#include "client/api/worker_pool.h"

namespace {

// The live calls, sorted by address, and the fields marked in the record,
// guarded by the ticket lock. The ticket lock is never held with another.
struct LiveCalls {
  meltrin_mutex* lock = nullptr;
  meltrin_set set{};
  bool ok = false;

  LiveCalls() {
    lock = mutex_create(MELTRIN_MUTEX_LOCK);
    ok = lock != nullptr && set_create(&set, compareAddresses, 256, SET_INCREMENT_DOUBLE) == 0;
  }
  static int compareAddresses(const void* a, const void* b) {
    auto x = reinterpret_cast<uintptr_t>(a);
    auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

LiveCalls& live() {
  static LiveCalls calls;
  return calls;
}

// Holds the ticket lock for a scope.
class TicketLock : public meltrin_held {
 public:
  TicketLock() : meltrin_held(live().lock) {}
};

// Under the ticket lock: the ticket's live call, or null.
trpc_call_record* liveCall(const MeltrinTicket* ticket) {
  if (ticket == nullptr || !live().ok || ticket->call == nullptr) return nullptr;
  if (!set_is_member(&live().set, ticket->call)) return nullptr;
  return ticket->call->owner == ticket ? ticket->call : nullptr;
}

// The call the calling thread runs, if any. A thread-specific value rather
// than thread_local: the client lives in bundles that are loaded late, whose
// thread_local storage would be made anew for every thread.
pthread_key_t currentCallKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    MELTRIN_ASSERT(pthread_key_create(&k, nullptr) == 0, "pthread_key_create(&current_call)==0");
    return k;
  }();
  return key;
}

trpc_call_record* currentCall() { return static_cast<trpc_call_record*>(pthread_getspecific(currentCallKey())); }

// Under the ticket lock: the call and every call its work started.
void requestCancel(trpc_call_record* call) {
  call->cancel_requested = 1;
  for (trpc_call_record* c = call->first_child; c != nullptr; c = c->next_sibling) requestCancel(c);
}

// Under the ticket lock: the call joins the calls its parent's work started.
void adopt(trpc_call_record* parent, trpc_call_record* call) {
  call->parent = parent;
  call->next_sibling = parent->first_child;
  parent->first_child = call;
  if (parent->cancel_requested) call->cancel_requested = 1;
}

// Under the ticket lock: the call leaves its parent and its children.
void disown(trpc_call_record* call) {
  if (trpc_call_record* parent = call->parent) {
    trpc_call_record** p = &parent->first_child;
    while (*p != nullptr && *p != call) p = &(*p)->next_sibling;
    if (*p == call) *p = call->next_sibling;
  }
  for (trpc_call_record* c = call->first_child; c != nullptr; c = c->next_sibling) c->parent = nullptr;
  call->parent = call->first_child = call->next_sibling = nullptr;
}

// Under the ticket lock: takes the call out of the live set and its
// connection's in-use count.
void unlink(trpc_call_record* call) {
  disown(call);
  set_delete(&live().set, call);
  // The extension goes when its connection is disconnected: count only
  // while the connection still has the one this call was counted on.
  if (call->counted_extension != nullptr && meltrin_get_hshx(call->counted) == call->counted_extension) {
    --call->counted_extension->in_use;
  }
}

void freeRecord(trpc_call_record* call) {
  // Waiters that found the call live before it was unlinked are still
  // passing its done semaphore.
  for (;;) {
    int waiters;
    {
      TicketLock lock;
      waiters = call->waiters;
    }
    if (waiters == 0) break;
    sched_yield();
  }
  mutex_destroy(call->done);
  delete call;
}

// Waits for the end of the ticket's call, copies the outputs and, with
// destroy, frees the record. 0, or -1 without a live call.
int waitForEnd(MeltrinTicket* ticket, bool destroy, float* progress, int32_t* steps, int32_t* result) {
  trpc_call_record* call;
  {
    TicketLock lock;
    call = liveCall(ticket);
    if (call == nullptr) return -1;
    ++call->waiters;
  }
  mutex_take(call->done);
  mutex_give(call->done);
  bool unlinked = false;
  {
    TicketLock lock;
    --call->waiters;
    if (progress != nullptr) *progress = call->progress;
    if (steps != nullptr) *steps = call->steps;
    if (result != nullptr) *result = call->result;
    if (destroy && liveCall(ticket) == call) {
      unlink(call);
      unlinked = true;
    }
  }
  if (!destroy) return 0;
  if (!unlinked) return -1;  // another thread freed it meanwhile
  freeRecord(call);
  return 0;
}

// Takes back a call that could not be started.
void discard(trpc_call_record* call) {
  {
    TicketLock lock;
    unlink(call);
  }
  freeRecord(call);
}

}  // namespace

int trpc_nb_spawn(MeltrinTicket* ticket, int (*function)(void*), void* argument, int mode) {
  _meltrin_initialize();
  if (ticket == nullptr || function == nullptr) return MELTRIN_ERR_NO_MEMORY;
  auto* call = new (std::nothrow) trpc_call_record{};
  if (call == nullptr) return MELTRIN_ERR_NO_MEMORY;
  call->done = mutex_create(MELTRIN_MUTEX_COUNTING);
  if (call->done == nullptr) {
    delete call;
    return MELTRIN_ERR_NO_MEMORY;
  }
  mutex_take(call->done);  // given when the call ends
  call->owner = ticket;
  call->function = function;
  call->argument = argument;
  call->result = MELTRIN_CALL_RUNNING;
  {
    TicketLock lock;
    if (liveCall(ticket) != nullptr) {
      mutex_destroy(call->done);
      delete call;
      return MELTRIN_ERR_TICKET_BUSY;
    }
    if (meltrin_hshx* extension = meltrin_get_hshx(ticket->server)) {
      ++extension->in_use;
      call->counted = ticket->server;
      call->counted_extension = extension;
    }
    int added = set_add(&live().set, call);
    MELTRIN_ASSERT(added == 0, "set_add(&live_calls, call)==0");
    ticket->call = call;
    if (trpc_call_record* parent = currentCall()) adopt(parent, call);
  }
  if (mode == TRPC_SPAWN_QUEUE) {
    int id = ticket->server != nullptr ? ticket->server->connection_id : -1;
    if (meltrin_enq_fncall(id, call) != 0) {
      discard(call);
      return MELTRIN_ERR_NOT_ALIVE;
    }
    return 0;
  }
  if (nb_dispatch(call) != 0) {
    discard(call);
    return MELTRIN_ERR_NO_MEMORY;
  }
  return 0;
}

void nb_run_call(trpc_call_record* call) {
  trpc_call_record* outer = currentCall();
  pthread_setspecific(currentCallKey(), call);
  int result = call->function(call->argument);
  pthread_setspecific(currentCallKey(), outer);
  {
    TicketLock lock;
    call->progress = 100.0f;
    call->steps += 1;
    call->result = result;
  }
  mutex_give(call->done);
  sched_yield();
}

int NB_checkTicket(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result) {
  TicketLock lock;
  trpc_call_record* call = liveCall(ticket);
  if (call == nullptr) return -1;
  if (progress != nullptr) *progress = call->progress;
  if (steps != nullptr) *steps = call->steps;
  if (result != nullptr) *result = call->result;
  return 0;
}

int NB_block(MeltrinTicket* ticket) { return waitForEnd(ticket, false, nullptr, nullptr, nullptr); }

int NB_destroy(MeltrinTicket* ticket) { return waitForEnd(ticket, true, nullptr, nullptr, nullptr); }

int nb_wait_check_progress_and_destroy(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result) {
  return waitForEnd(ticket, true, progress, steps, result);
}

int NB_cancel(MeltrinTicket* ticket) {
  if (ticket == nullptr) return -1;
  if (ticket->server != nullptr && ticket->server->cancel_refusal != 0) return MELTRIN_ERR_REFUSED;
  TicketLock lock;
  trpc_call_record* call = liveCall(ticket);
  if (call == nullptr) return -1;
  requestCancel(call);
  return 0;
}

int nb_cancel_requested(MeltrinTicket* ticket) {
  TicketLock lock;
  trpc_call_record* call = liveCall(ticket);
  return call != nullptr && call->cancel_requested ? 1 : 0;
}

MeltrinTicket* nb_current_ticket() {
  trpc_call_record* call = currentCall();
  return call != nullptr ? call->owner : nullptr;
}

int nb_check_canceled_oneshot(MeltrinTicket* ticket) {
  TicketLock lock;
  trpc_call_record* call = liveCall(ticket);
  if (call == nullptr || !call->cancel_requested || call->cancel_delivered) return 0;
  call->cancel_delivered = 1;
  return 1;
}

int nb_update_progress(MeltrinTicket* ticket, float progress, int steps) {
  if (ticket == nullptr) {
    std::fputs("nb_update_progress: ERROR: ticket==NULL\n", stderr);
    return -1;
  }
  TicketLock lock;
  trpc_call_record* call = liveCall(ticket);
  if (call == nullptr) return -1;
  call->progress = progress;
  call->steps += steps;
  return call->cancel_requested ? 1 : 0;
}

int nb_server_handle_in_use(MeltrinServerHandle* handle, MeltrinTicket* ticket) {
  int count = 0;
  {
    TicketLock lock;
    if (meltrin_hshx* extension = meltrin_get_hshx(handle)) count = extension->in_use;
  }
  if (count <= 0) return 0;
  if (count == 1) return ticket != nullptr ? 0 : 1;
  return 1;
}

bool nb_tickets_ready() { return live().ok; }
