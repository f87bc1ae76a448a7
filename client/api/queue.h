// A growable first-in-first-out queue of pointers (the connection call
// queues). It never refuses an element. It does not lock itself: its user
// holds the lock that guards it.
#pragma once

struct meltrin_queue {
  void** p;         // the ring
  int size;         // room
  int last_in;      // index of the last element put in, -1 at first
  int last_out;     // index of the last element taken out, -1 at first
  int increment;    // growth step
  int num_elems;
};

// A queue with room and growth step (64 each when given as 0). Stops the
// process when the array cannot be allocated.
meltrin_queue* q_new(int size, int increment);
// Appends the pointer; 0.
int q_enq(meltrin_queue* q, void* item);
// The oldest pointer. Taking from an empty queue stops the process.
void* q_dq(meltrin_queue* q);
// Frees the array and the queue, not the elements.
void q_delete(meltrin_queue* q);
