#include "client/api/connection_state.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "client/api/fish.h"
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

// The table: three levels over the 31 bits of an id. Inner levels are made
// under the global lock as ids reach them and kept for the process (8 KiB
// for each 1024 ids handed out); slots are read without a lock.
constexpr int kLeafBits = 10;
constexpr int kMiddleBits = 10;
constexpr int kTopSize = 1 << (31 - kLeafBits - kMiddleBits);

struct Leaf {
  std::atomic<trpc_connection_state*> slot[1 << kLeafBits];
};
struct Middle {
  std::atomic<Leaf*> leaf[1 << kMiddleBits];
};
std::atomic<Middle*> gTop[kTopSize];

// The slot of an id, or null when its levels do not exist (and are not to
// be made, or cannot be).
std::atomic<trpc_connection_state*>* slotOf(int id, bool make) {
  auto u = static_cast<uint32_t>(id);
  std::atomic<Middle*>& top = gTop[u >> (kLeafBits + kMiddleBits)];
  Middle* middle = top.load(std::memory_order_acquire);
  if (middle == nullptr) {
    if (!make || (middle = new (std::nothrow) Middle()) == nullptr) return nullptr;
    top.store(middle, std::memory_order_release);
  }
  std::atomic<Leaf*>& inner = middle->leaf[(u >> kLeafBits) & ((1u << kMiddleBits) - 1)];
  Leaf* leaf = inner.load(std::memory_order_acquire);
  if (leaf == nullptr) {
    if (!make || (leaf = new (std::nothrow) Leaf()) == nullptr) return nullptr;
    inner.store(leaf, std::memory_order_release);
  }
  return &leaf->slot[u & ((1u << kLeafBits) - 1)];
}

}  // namespace

uint8_t* trpc_buffer_room(trpc_buffer* buffer, size_t n) {
  if (n <= buffer->capacity) return buffer->data;
  std::free(buffer->data);
  buffer->data = static_cast<uint8_t*>(std::malloc(n));
  buffer->capacity = buffer->data != nullptr ? n : 0;
  return buffer->data;
}

void trpc_buffer_release(trpc_buffer* buffer) {
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
}

meltrin_mutex* trpc_global_lock() {
  static meltrin_mutex* lock = mutex_create(MELTRIN_MUTEX_LOCK);
  return lock;
}

int meltrin_new_connection_id() {
  GlobalLock lock;
  return gNextId++;
}

trpc_connection_state* meltrin_find_connection_state(int id) {
  if (id < 0) return nullptr;
  std::atomic<trpc_connection_state*>* slot = slotOf(id, false);
  return slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
}

trpc_connection_state* meltrin_lookup_connection_state(int id) {
  if (id == -2) return nullptr;
  MELTRIN_ASSERT(id >= 0, "id>=0");
  if (trpc_connection_state* s = meltrin_find_connection_state(id)) return s;
  GlobalLock lock;
  if (!lock.held()) return nullptr;
  std::atomic<trpc_connection_state*>* slot = slotOf(id, true);
  if (slot == nullptr) return nullptr;
  if (trpc_connection_state* s = slot->load(std::memory_order_acquire)) return s;
  auto* s = new (std::nothrow) trpc_connection_state();
  if (s == nullptr) return nullptr;
  s->call_lock = mutex_create(MELTRIN_MUTEX_COUNTING);
  if (s->call_lock == nullptr) {
    delete s;
    return nullptr;
  }
  s->id = id;
  s->scrambler_in = kMeltrinScramblerSeed;
  s->scrambler_out = kMeltrinScramblerSeed;
  s->next = gHead;
  gHead = s;
  slot->store(s, std::memory_order_release);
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
    if (std::atomic<trpc_connection_state*>* slot = slotOf(state->id, false)) {
      trpc_connection_state* expected = state;
      slot->compare_exchange_strong(expected, nullptr);
    }
  }
  // Unlinked first, so the keepalive can no longer write to the socket.
  if (state->socket >= 0) close(state->socket);
  mutex_destroy(state->call_lock);
  meltrin_client_fish_free(state->fish_in);
  meltrin_client_fish_free(state->fish_out);
  meltrin_client_fish_free(state->fish_header);
  trpc_buffer_release(&state->request);
  trpc_buffer_release(&state->reply);
  delete state;
}

void trpc_for_each_connection(void (*fn)(trpc_connection_state*, void*), void* context) {
  GlobalLock lock;
  for (trpc_connection_state* s = gHead; s != nullptr; s = s->next) fn(s, context);
}
