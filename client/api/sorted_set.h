// A sorted set of pointers kept in an array (the live calls). It does not
// lock itself: its user holds the lock that guards it.
#pragma once

enum { SET_INCREMENT_DOUBLE = -2 };

// Compares the searched item (first) with a stored one (second): <0, 0, >0.
typedef int (*set_compare_fn)(const void* key, const void* stored);

struct meltrin_set {
  void** items;
  int size;        // room
  int num_items;
  int increment;   // elements to add when full, or SET_INCREMENT_DOUBLE
  set_compare_fn compare;
};

// 0, or -1 when the array cannot be allocated. A negative room or a bad
// growth step stops the process.
int set_create(meltrin_set* set, set_compare_fn compare, int initial_size, int increment_size);
// 0 added, -2 an equal item is already there. A failed enlargement stops the process.
int set_add(meltrin_set* set, void* item);
// 0 removed, -1 absent.
int set_delete(meltrin_set* set, void* item);
bool set_is_member(const meltrin_set* set, const void* item);
// The index of an equal item; else the insertion index when for_insertion,
// else -1.
int set_find(const meltrin_set* set, const void* item, bool for_insertion);
// Frees the array (not the items).
void set_destroy(meltrin_set* set);
