/*
 * Keeps per-session string tables in a singly linked list of entries, newest at the head, each
 * entry owning two red-black trees of heap-allocated pairs. locl_fill_cache builds a whole entry
 * outside the lock and only links it in under the lock. locl_drop_cache unlinks under the lock and
 * frees afterwards. Look-ups search and copy the value under the lock, so a value is never read
 * after its entry is freed. The open counter shares the same lock.
 */
#include "client/api/locl_cache.h"

#include <cstring>
#include <new>
#include <string>

#include "client/api/heap.h"
#include "client/api/meltrin_assert.h"
#include "client/api/mutex.h"
#include "client/api/rbtree.h"

namespace {

struct Pair {
  char* key;
  char* value;
};

struct Entry {
  rbt_node* trees[2];
  MeltrinSessionHandle* session;
  Entry* next;
};

// Orders pairs by key text only; the value of the probe pair built by find is never read.
int locl_cmp(const void* key, const void* stored) {
  return std::strcmp(static_cast<const Pair*>(key)->key, static_cast<const Pair*>(stored)->key);
}

// The lock lives for the process: a look-up on one thread must never take
// a lock that the last close on another is deleting.
struct Cache {
  meltrin_mutex* lock = mutex_create(MELTRIN_MUTEX_LOCK);
  Entry* head = nullptr;  // guarded by lock
  int open = 0;           // guarded by lock
};

Cache& cache() {
  static Cache c;
  return c;
}

class CacheLock : public meltrin_held {
 public:
  CacheLock() : meltrin_held(cache().lock) {}
};

void freePair(Pair* p) {
  meltrin_core_free(p->key);
  meltrin_core_free(p->value);
  delete p;
}

// Post-order walk: both subtrees are freed before the node holding them, and the NIL sentinel
// shared by all trees is never freed.
void freeTree(rbt_node* node) {
  rbt_node* nil = rbt_get_NIL();
  if (node == nullptr || node == nil) return;
  freeTree(node->left);
  freeTree(node->right);
  freePair(static_cast<Pair*>(node->item));
  rbt_freenode(node);
}

void freeEntry(Entry* e) {
  freeTree(e->trees[0]);
  freeTree(e->trees[1]);
  delete e;
}

bool isSentinel(const char* key, const char* value) {
  return std::strcmp(key, kLoclSentinelKey) == 0 && std::strcmp(value, kLoclSentinelValue) == 0;
}

// Inserts the pair, replacing (and freeing) an older one of the same key.
bool insert(rbt_node** tree, char* key, char* value) {
  auto* pair = new (std::nothrow) Pair{key, value};
  if (pair == nullptr) {
    meltrin_core_free(key);
    meltrin_core_free(value);
    return false;
  }
  // With the replace flag set, a null result is taken as failure; a result other than the new pair
  // is the older pair of the same key, now out of the tree and freed here.
  void* kept = rbt_insert(tree, pair, locl_cmp, true);
  if (kept == nullptr) {
    freePair(pair);
    return false;
  }
  if (kept != pair) freePair(static_cast<Pair*>(kept));
  return true;
}

const char* find(rbt_node* tree, const char* key) {
  Pair probe{const_cast<char*>(key), nullptr};
  auto* found = static_cast<Pair*>(rbt_find(tree, &probe, locl_cmp));
  return found != nullptr ? found->value : nullptr;
}

}  // namespace

void locl_count_open() {
  CacheLock lock;
  ++cache().open;
}

void locl_count_close() {
  CacheLock lock;
  --cache().open;
  MELTRIN_ASSERT(cache().open >= 0, "mutex_ref_count>=0");
}

int locl_open_count() {
  CacheLock lock;
  return cache().open;
}

int locl_fill_cache(MeltrinSessionHandle* session, char** keys, char** values, int32_t count) {
  if (count < 1) {  // an empty table caches nothing
    meltrin_core_free(keys);
    meltrin_core_free(values);
    return 0;
  }
  auto* entry = new (std::nothrow) Entry{{rbt_get_NIL(), rbt_get_NIL()}, session, nullptr};
  bool ok = entry != nullptr;
  int part = 0;
  // The caller handed the texts over, so after a failed insert ok stays false and every remaining
  // text is still freed. The sentinel switches later pairs to tree 1: keys a_x, sentinel, y put
  // a_x in tree 0 and y in tree 1.
  for (int32_t i = 0; i < count && (keys != nullptr || values != nullptr); ++i) {
    char* key = keys != nullptr ? keys[i] : nullptr;
    char* value = values != nullptr ? values[i] : nullptr;
    if (!ok || key == nullptr || value == nullptr || isSentinel(key, value)) {
      if (ok && key != nullptr && value != nullptr) part = 1;
      meltrin_core_free(key);
      meltrin_core_free(value);
      continue;
    }
    ok = insert(&entry->trees[part], key, value);
  }
  meltrin_core_free(keys);
  meltrin_core_free(values);
  if (!ok) {
    if (entry != nullptr) freeEntry(entry);
    return MELTRIN_ERR_NO_MEMORY;
  }
  CacheLock lock;
  entry->next = cache().head;
  cache().head = entry;
  return 0;
}

void locl_drop_cache(MeltrinSessionHandle* session) {
  Entry* dropped = nullptr;
  {
    CacheLock lock;
    // Unlinks every entry of the session, not just the newest, collecting them on a private list
    // so that freeing runs after the lock is released.
    for (Entry** p = &cache().head; *p != nullptr;) {
      Entry* e = *p;
      if (e->session != session) {
        p = &e->next;
        continue;
      }
      *p = e->next;
      e->next = dropped;
      dropped = e;
    }
  }
  while (dropped != nullptr) {
    Entry* next = dropped->next;
    freeEntry(dropped);
    dropped = next;
  }
}

int locl_getCachedStringWithContext(MeltrinSessionHandle* session, const char* context, const char* key, char** out) {
  *out = nullptr;
  if (session == nullptr || key == nullptr) return 1;
  std::string qualified = context != nullptr ? std::string(context) + "_" + key : std::string(key);
  CacheLock lock;
  Entry* e = cache().head;
  while (e != nullptr && e->session != session) e = e->next;
  if (e == nullptr) return 1;
  const char* value = find(e->trees[0], qualified.c_str());
  // The plain key is tried in tree 1 even when a context was given and its qualified key was
  // missing.
  if (value == nullptr) value = find(e->trees[1], key);
  if (value == nullptr) return 1;
  *out = meltrin_core_strdup(value);
  return *out != nullptr ? 0 : 1;
}
