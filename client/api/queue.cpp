/*
 * Keeps the queue as a ring over a heap array: last_in and last_out advance modulo size, num_elems
 * tells a full ring from an empty one, and a full ring is copied into a larger array before the
 * next put.
 */
#include "client/api/queue.h"

#include "client/api/heap.h"
#include "client/api/meltrin_assert.h"

meltrin_queue* q_new(int size, int increment) {
  auto* q = static_cast<meltrin_queue*>(meltrin_core_malloc(sizeof(meltrin_queue)));
  MELTRIN_ASSERT(q != nullptr, "q!=NULL");
  q->size = size > 0 ? size : 64;
  q->increment = increment > 0 ? increment : 64;
  q->p = static_cast<void**>(meltrin_core_calloc(q->size, sizeof(void*)));
  MELTRIN_ASSERT(q->p != nullptr, "q->p");
  q->last_in = -1;
  q->last_out = -1;
  q->num_elems = 0;
  return q;
}

// Moves the elements, oldest first, to the front of an array larger by the
// growth step. Covers both a full ring and a put-in index at the end.
static void grow(meltrin_queue* q) {
  int room = q->size + q->increment;
  auto* p = static_cast<void**>(meltrin_core_calloc(room, sizeof(void*)));
  MELTRIN_ASSERT(p != nullptr, "q->p");
  // Example: size 4, last_out 1, four elements at slots 2, 3, 0, 1 are copied to slots 0 to 3 and
  // last_in becomes 3.
  for (int i = 0; i < q->num_elems; ++i) p[i] = q->p[(q->last_out + 1 + i) % q->size];
  meltrin_core_free(q->p);
  q->p = p;
  q->size = room;
  q->last_out = -1;
  q->last_in = q->num_elems - 1;
}

int q_enq(meltrin_queue* q, void* item) {
  MELTRIN_ASSERT(q != nullptr, "q!=NULL");
  if (q->num_elems == q->size) grow(q);
  q->last_in = (q->last_in + 1) % q->size;
  q->p[q->last_in] = item;
  ++q->num_elems;
  return 0;
}

void* q_dq(meltrin_queue* q) {
  MELTRIN_ASSERT(q != nullptr, "q!=NULL");
  MELTRIN_ASSERT(q->num_elems > 0, "q->num_elems>0");
  q->last_out = (q->last_out + 1) % q->size;
  void* item = q->p[q->last_out];
  // The emptied slot is cleared so the array holds only queued pointers.
  q->p[q->last_out] = nullptr;
  --q->num_elems;
  return item;
}

void q_delete(meltrin_queue* q) {
  if (q == nullptr) return;
  meltrin_core_free(q->p);
  meltrin_core_free(q);
}
