// One record per connection id, in a list guarded by the library's global
// lock. Ids come from a process-wide counter and are never reused.
#pragma once

#include <pthread.h>

#include <cstdint>

struct meltrin_fish;
struct meltrin_mutex;
struct meltrin_queue;

enum { TRPC_HOST_TEXT = 256, TRPC_ADDRESS_TEXT = 128 };

struct trpc_connection_state {
  meltrin_mutex* call_lock;        // held by trpc_call for a whole exchange; tried by the keepalive
  char host[TRPC_HOST_TEXT];       // as the caller gave it
  char address[TRPC_ADDRESS_TEXT]; // dotted address used
  trpc_connection_state* next;     // guarded by the global lock
  int version;                     // negotiated; -1 until set up
  int id;
  int socket;                      // -1 until connected
  int alive;                       // guarded by call_lock
  uint32_t scrambler_in;
  uint32_t scrambler_out;
  meltrin_fish* fish_in;
  meltrin_fish* fish_out;
  meltrin_fish* fish_header;
  // The connection's call queue (call_queue.h): null until made.
  meltrin_queue* queue;            // guarded by queue_lock
  meltrin_mutex* queue_signal;     // given once per queued call and once to stop
  meltrin_mutex* queue_lock;
  int queue_stop;                  // guarded by queue_lock
  pthread_t queue_thread;
};

// The library's global lock (guards the list and the id counter); made on
// first use. Null only when it cannot be made.
meltrin_mutex* trpc_global_lock();

// The record of an id, made and linked when the id has none; null for -2
// or when it cannot be made. A negative id other than -2 stops the process.
trpc_connection_state* meltrin_lookup_connection_state(int id);
// The record of an id, or null; never makes one.
trpc_connection_state* meltrin_find_connection_state(int id);
// A new connection id.
int meltrin_new_connection_id();
// Unlinks the record, closes its socket and frees its lock, keystreams and
// itself. Nobody may use it any more.
void meltrin_free_connection_state(trpc_connection_state* state);
// Calls fn for each record under the global lock (the keepalive).
void trpc_for_each_connection(void (*fn)(trpc_connection_state*, void*), void* context);
