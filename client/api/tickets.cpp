#include "client/api/tickets.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>

#include "client/api/call_queue.h"
#include "client/api/call_record.h"
#include "client/api/connection.h"
#include "client/api/meltrin_assert.h"
#include "client/api/sorted_set.h"
#include "client/api/worker_pool.h"

namespace {

// The live calls, in shards by address, each a sorted set under its own
// lock: a ticket is valid while its call is in the set and the call's owner
// is that ticket. A shard's lock is taken before a call's, never after.
constexpr int kShardBits = 8;

int compareAddresses(const void* a, const void* b) {
  auto x = reinterpret_cast<uintptr_t>(a);
  auto y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A cache line each: callers on other connections take other shards.
struct alignas(64) Shard {
  std::mutex mutex;
  meltrin_set set{};  // guarded by mutex
};

struct LiveCalls {
  Shard shards[1 << kShardBits];
  bool ok = true;
  LiveCalls() {
    for (Shard& s : shards) ok = set_create(&s.set, compareAddresses, 16, SET_INCREMENT_DOUBLE) == 0 && ok;
  }
};

LiveCalls& live() {
  static LiveCalls calls;
  return calls;
}

Shard& shardOf(const trpc_call_record* call) {
  auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(call));
  return live().shards[(a * 0x9E3779B97F4A7C15ull) >> (64 - kShardBits)];
}

// Under the shard's lock: whether the ticket stands for the call.
bool standsFor(Shard& shard, const MeltrinTicket* ticket, trpc_call_record* call) {
  return set_is_member(&shard.set, call) && call->owner == ticket;
}

// Runs fn on the ticket's live call under the call's lock: true, or false
// when the ticket stands for no live call.
template <typename Fn>
bool withLiveCall(const MeltrinTicket* ticket, Fn&& fn) {
  if (ticket == nullptr || ticket->call == nullptr || !live().ok) return false;
  trpc_call_record* call = ticket->call;
  Shard& shard = shardOf(call);
  std::lock_guard<std::mutex> held(shard.mutex);
  if (!standsFor(shard, ticket, call)) return false;
  std::lock_guard<std::mutex> callHeld(call->mutex);
  fn(*call);
  return true;
}

// The ticket's live call, with its caller as one more user; or null.
trpc_call_record* useLiveCall(const MeltrinTicket* ticket) {
  if (ticket == nullptr || ticket->call == nullptr || !live().ok) return nullptr;
  trpc_call_record* call = ticket->call;
  Shard& shard = shardOf(call);
  std::lock_guard<std::mutex> held(shard.mutex);
  if (!standsFor(shard, ticket, call)) return nullptr;
  call->users.fetch_add(1, std::memory_order_relaxed);
  return call;
}

void unuse(trpc_call_record* call) {
  if (call->users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete call;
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

// The call and every call its work started.
void requestCancel(trpc_call_record* call) {
  std::lock_guard<std::mutex> held(call->mutex);
  call->cancel_requested = 1;
  for (trpc_call_record* c = call->first_child; c != nullptr; c = c->next_sibling) requestCancel(c);
}

// The call joins the calls its parent's work started.
void adopt(trpc_call_record* parent, trpc_call_record* call) {
  parent->users.fetch_add(1, std::memory_order_relaxed);
  call->parent = parent;
  std::lock_guard<std::mutex> held(parent->mutex);
  call->next_sibling = parent->first_child;
  parent->first_child = call;
  if (parent->cancel_requested) {
    std::lock_guard<std::mutex> callHeld(call->mutex);
    call->cancel_requested = 1;
  }
}

// The call leaves its parent, and its connection's in-use count.
void unlink(trpc_call_record* call) {
  if (trpc_call_record* parent = call->parent) {
    {
      std::lock_guard<std::mutex> held(parent->mutex);
      trpc_call_record** p = &parent->first_child;
      while (*p != nullptr && *p != call) p = &(*p)->next_sibling;
      if (*p == call) *p = call->next_sibling;
    }
    call->parent = nullptr;
    unuse(parent);
  }
  // The extension goes when its connection is disconnected: count only
  // while the connection still has the one this call was counted on.
  if (call->counted_extension != nullptr && meltrin_get_hshx(call->counted) == call->counted_extension) {
    std::atomic_ref<int32_t>(call->counted_extension->in_use).fetch_sub(1);
  }
}

// Takes the call out of the live set when the ticket still stands for it:
// true for the one thread that does.
bool retire(const MeltrinTicket* ticket, trpc_call_record* call) {
  Shard& shard = shardOf(call);
  std::lock_guard<std::mutex> held(shard.mutex);
  if (!standsFor(shard, ticket, call)) return false;
  set_delete(&shard.set, call);
  return true;
}

// Waits for the end of the ticket's call, copies the outputs and, with
// destroy, frees the record from the ticket. 0, or -1 without a live call.
int waitForEnd(MeltrinTicket* ticket, bool destroy, float* progress, int32_t* steps, int32_t* result) {
  trpc_call_record* call = useLiveCall(ticket);
  if (call == nullptr) return -1;
  {
    std::unique_lock<std::mutex> held(call->mutex);
    call->ended_signal.wait(held, [call] { return call->ended; });
    if (progress != nullptr) *progress = call->progress;
    if (steps != nullptr) *steps = call->steps;
    if (result != nullptr) *result = call->result;
  }
  int r = 0;
  if (destroy) {
    if (retire(ticket, call)) {
      unlink(call);
      unuse(call);  // the ticket's
    } else {
      r = -1;  // another thread freed it meanwhile
    }
  }
  unuse(call);
  return r;
}

// Takes back a call that could not be started.
void discard(MeltrinTicket* ticket, trpc_call_record* call) {
  retire(ticket, call);
  unlink(call);
  unuse(call);  // the ticket's
  unuse(call);  // the runner's
}

}  // namespace

int trpc_nb_spawn(MeltrinTicket* ticket, int (*function)(void*), void* argument, int mode) {
  _meltrin_initialize();
  if (ticket == nullptr || function == nullptr || !live().ok) return MELTRIN_ERR_NO_MEMORY;
  if (withLiveCall(ticket, [](trpc_call_record&) {})) return MELTRIN_ERR_TICKET_BUSY;
  auto* call = new (std::nothrow) trpc_call_record;
  if (call == nullptr) return MELTRIN_ERR_NO_MEMORY;
  call->owner = ticket;
  call->function = function;
  call->argument = argument;
  if (meltrin_hshx* extension = meltrin_get_hshx(ticket->server)) {
    std::atomic_ref<int32_t>(extension->in_use).fetch_add(1);
    call->counted = ticket->server;
    call->counted_extension = extension;
  }
  {
    Shard& shard = shardOf(call);
    std::lock_guard<std::mutex> held(shard.mutex);
    int added = set_add(&shard.set, call);
    MELTRIN_ASSERT(added == 0, "set_add(&live_calls, call)==0");
  }
  ticket->call = call;
  if (trpc_call_record* parent = currentCall()) adopt(parent, call);
  if (mode == TRPC_SPAWN_HERE) {
    nb_run_call(call);
    return 0;
  }
  if (mode == TRPC_SPAWN_POOL) {
    if (nb_dispatch(call) != 0) {
      discard(ticket, call);
      return MELTRIN_ERR_NO_MEMORY;
    }
    return 0;
  }
  int id = ticket->server != nullptr ? ticket->server->connection_id : -1;
  if (meltrin_enq_fncall(id, call, mode == TRPC_SPAWN_QUEUE_SERVED) != 0) {
    discard(ticket, call);
    return MELTRIN_ERR_NOT_ALIVE;
  }
  return 0;
}

void nb_run_call(trpc_call_record* call, void (*before_end)(void*), void* context) {
  trpc_call_record* outer = currentCall();
  pthread_setspecific(currentCallKey(), call);
  int result = call->function(call->argument);
  pthread_setspecific(currentCallKey(), outer);
  if (before_end != nullptr) before_end(context);
  {
    std::lock_guard<std::mutex> held(call->mutex);
    call->progress = 100.0f;
    call->steps += 1;
    call->result = result;
    call->ended = true;
  }
  call->ended_signal.notify_all();
  unuse(call);  // the runner's
}

int NB_checkTicket(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result) {
  bool live = withLiveCall(ticket, [&](trpc_call_record& call) {
    if (progress != nullptr) *progress = call.progress;
    if (steps != nullptr) *steps = call.steps;
    if (result != nullptr) *result = call.result;
  });
  return live ? 0 : -1;
}

int NB_block(MeltrinTicket* ticket) { return waitForEnd(ticket, false, nullptr, nullptr, nullptr); }

int NB_destroy(MeltrinTicket* ticket) { return waitForEnd(ticket, true, nullptr, nullptr, nullptr); }

int nb_wait_check_progress_and_destroy(MeltrinTicket* ticket, float* progress, int32_t* steps, int32_t* result) {
  return waitForEnd(ticket, true, progress, steps, result);
}

int NB_cancel(MeltrinTicket* ticket) {
  if (ticket == nullptr) return -1;
  if (ticket->server != nullptr && ticket->server->cancel_refusal != 0) return MELTRIN_ERR_REFUSED;
  trpc_call_record* call = useLiveCall(ticket);
  if (call == nullptr) return -1;
  requestCancel(call);
  unuse(call);
  return 0;
}

int nb_cancel_requested(MeltrinTicket* ticket) {
  int requested = 0;
  withLiveCall(ticket, [&](trpc_call_record& call) { requested = call.cancel_requested; });
  return requested != 0 ? 1 : 0;
}

MeltrinTicket* nb_current_ticket() {
  trpc_call_record* call = currentCall();
  return call != nullptr ? call->owner : nullptr;
}

int nb_check_canceled_oneshot(MeltrinTicket* ticket) {
  int delivered = 0;
  withLiveCall(ticket, [&](trpc_call_record& call) {
    if (!call.cancel_requested || call.cancel_delivered) return;
    call.cancel_delivered = 1;
    delivered = 1;
  });
  return delivered;
}

int nb_update_progress(MeltrinTicket* ticket, float progress, int steps) {
  if (ticket == nullptr) {
    std::fputs("nb_update_progress: ERROR: ticket==NULL\n", stderr);
    return -1;
  }
  int cancelled = -1;
  withLiveCall(ticket, [&](trpc_call_record& call) {
    call.progress = progress;
    call.steps += steps;
    cancelled = call.cancel_requested ? 1 : 0;
  });
  return cancelled;
}

int nb_server_handle_in_use(MeltrinServerHandle* handle, MeltrinTicket* ticket) {
  int count = 0;
  if (meltrin_hshx* extension = meltrin_get_hshx(handle)) count = std::atomic_ref<int32_t>(extension->in_use).load();
  if (count <= 0) return 0;
  if (count == 1) return ticket != nullptr ? 0 : 1;
  return 1;
}

bool nb_tickets_ready() { return live().ok; }

