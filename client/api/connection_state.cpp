#include "client/api/connection_state.h"

#include <unistd.h>

#include <mutex>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/meltrin_assert.h"
#include "client/api/mutex.h"
#include "client/api/scrambler_seed.h"

namespace {

trpc_connection_state* gHead = nullptr;  // guarded by the global lock
int gNextId = 0;                         // guarded by the global lock

// Holds the global lock for a scope.
class GlobalLock : public meltrin_held {
 public:
  GlobalLock() : meltrin_held(trpc_global_lock()) {}
};

trpc_connection_state* findLocked(int id) {
  for (trpc_connection_state* s = gHead; s != nullptr; s = s->next) {
    if (s->id == id) return s;
  }
  return nullptr;
}

}  // namespace

meltrin_mutex* trpc_global_lock() {
  static meltrin_mutex* lock = mutex_create(MELTRIN_MUTEX_LOCK);
  return lock;
}

int meltrin_new_connection_id() {
  GlobalLock lock;
  return gNextId++;
}

trpc_connection_state* meltrin_find_connection_state(int id) {
  GlobalLock lock;
  return findLocked(id);
}

trpc_connection_state* meltrin_lookup_connection_state(int id) {
  if (id == -2) return nullptr;
  MELTRIN_ASSERT(id >= 0, "id>=0");
  GlobalLock lock;
  if (!lock.held()) return nullptr;
  if (trpc_connection_state* s = findLocked(id)) return s;
  auto* s = static_cast<trpc_connection_state*>(meltrin_core_malloc(sizeof(trpc_connection_state)));
  if (s == nullptr) return nullptr;
  s->call_lock = mutex_create(MELTRIN_MUTEX_COUNTING);
  if (s->call_lock == nullptr) {
    meltrin_core_free(s);
    return nullptr;
  }
  s->version = -1;
  s->id = id;
  s->socket = -1;
  s->alive = 1;
  s->scrambler_in = kMeltrinScramblerSeed;
  s->scrambler_out = kMeltrinScramblerSeed;
  s->next = gHead;
  gHead = s;
  return s;
}

void meltrin_free_connection_state(trpc_connection_state* state) {
  if (state == nullptr) return;
  {
    GlobalLock lock;
    for (trpc_connection_state** p = &gHead; *p != nullptr; p = &(*p)->next) {
      if (*p == state) {
        *p = state->next;
        break;
      }
    }
  }
  // Unlinked first, so the keepalive can no longer write to the socket.
  if (state->socket >= 0) close(state->socket);
  mutex_destroy(state->call_lock);
  meltrin_client_fish_free(state->fish_in);
  meltrin_client_fish_free(state->fish_out);
  meltrin_client_fish_free(state->fish_header);
  meltrin_core_free(state);
}

void trpc_for_each_connection(void (*fn)(trpc_connection_state*, void*), void* context) {
  GlobalLock lock;
  for (trpc_connection_state* s = gHead; s != nullptr; s = s->next) fn(s, context);
}
