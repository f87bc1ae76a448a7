/*
 * Keeps pointers in ascending order under the caller's comparison, so a lookup is a binary search
 * and adding or removing shifts the tail of the array. set_create must come first. set_add and
 * set_delete both go through set_find, and set_add grows the array through enlarge, so that at
 * least one free slot remains after each add.
 */
#include "client/api/sorted_set.h"

#include <cstring>

#include "client/api/heap.h"
#include "client/api/meltrin_assert.h"

int set_create(meltrin_set* set, set_compare_fn compare, int initial_size, int increment_size) {
  MELTRIN_ASSERT(set != nullptr, "set!=NULL");
  MELTRIN_ASSERT(initial_size >= 0, "initial_size>=0");
  MELTRIN_ASSERT(increment_size == SET_INCREMENT_DOUBLE || increment_size >= 0,
                 "(increment_size==SET_INCREMENT_DOUBLE)||(increment_size>=0)");
  set->items = static_cast<void**>(meltrin_core_calloc(initial_size, sizeof(void*)));
  if (set->items == nullptr) return -1;
  set->size = initial_size;
  set->num_items = 0;
  set->increment = increment_size;
  set->compare = compare;
  return 0;
}

int set_find(const meltrin_set* set, const void* item, bool for_insertion) {
  MELTRIN_ASSERT(set != nullptr, "set!=NULL");
  int low = 0;
  int high = set->num_items;
  // Example: with items 10, 20, 30 and key 25, mid 1 gives low 2 and mid 2 gives high 2, so the
  // result is insertion index 2, or -1 for a plain lookup.
  while (low < high) {
    int mid = low + (high - low) / 2;
    int c = set->compare(item, set->items[mid]);
    if (c == 0) return mid;
    if (c < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return for_insertion ? low : -1;
}

static void enlarge(meltrin_set* set) {
  MELTRIN_ASSERT(set->num_items + 1 >= set->size, "set->num_items+1==set->size");
  int room = set->increment == SET_INCREMENT_DOUBLE ? set->size * 2 : set->size + set->increment;
  // Doubling 16 gives 32, but an increment of 0, or a room of 0 that is doubled, would not grow,
  // so the room is raised to at least two past the current count.
  if (room < set->num_items + 2) room = set->num_items + 2;
  auto* items = static_cast<void**>(meltrin_core_calloc(room, sizeof(void*)));
  MELTRIN_ASSERT(items != nullptr, "set->items");
  if (set->num_items > 0) std::memcpy(items, set->items, sizeof(void*) * set->num_items);
  meltrin_core_free(set->items);
  set->items = items;
  set->size = room;
}

int set_add(meltrin_set* set, void* item) {
  MELTRIN_ASSERT(set != nullptr, "set!=NULL");
  int i = set_find(set, item, true);
  // i may equal num_items, so the comparison runs only on a stored slot; an equal item is refused.
  if (i < set->num_items && set->compare(item, set->items[i]) == 0) return -2;
  if (set->num_items + 1 >= set->size) enlarge(set);
  MELTRIN_ASSERT(i >= 0 && i <= set->num_items, "(i>=0)&&(i<=set->num_items)");
  std::memmove(set->items + i + 1, set->items + i, sizeof(void*) * (set->num_items - i));
  set->items[i] = item;
  ++set->num_items;
  return 0;
}

int set_delete(meltrin_set* set, void* item) {
  MELTRIN_ASSERT(set != nullptr, "set!=NULL");
  int i = set_find(set, item, false);
  if (i < 0) return -1;
  std::memmove(set->items + i, set->items + i + 1, sizeof(void*) * (set->num_items - i - 1));
  --set->num_items;
  // The vacated last slot is cleared so that no stale pointer stays past num_items.
  set->items[set->num_items] = nullptr;
  return 0;
}

bool set_is_member(const meltrin_set* set, const void* item) { return set_find(set, item, false) >= 0; }

void set_destroy(meltrin_set* set) {
  if (set == nullptr) return;
  meltrin_core_free(set->items);
  set->items = nullptr;
  set->size = set->num_items = 0;
}
