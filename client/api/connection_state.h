// One record per connection id. Ids come from a process-wide counter and
// are never reused. A table indexed by id finds a record without a lock;
// a list of the records, guarded by the library's global lock, is what the
// keepalive visits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

struct meltrin_fish;
struct meltrin_mutex;
struct meltrin_queue;

enum { TRPC_HOST_TEXT = 256, TRPC_ADDRESS_TEXT = 128 };

// A block a connection reuses from one exchange to the next.
struct trpc_buffer {
  uint8_t* data = nullptr;
  size_t capacity = 0;
};
// Room for n bytes (what the block held is not kept): the block, or null
// without memory.
uint8_t* trpc_buffer_room(trpc_buffer* buffer, size_t n);
void trpc_buffer_release(trpc_buffer* buffer);

struct trpc_connection_state {
  meltrin_mutex* call_lock = nullptr;  // held by trpc_call for a whole exchange; tried by the keepalive
  char host[TRPC_HOST_TEXT] = {};      // as the caller gave it
  char address[TRPC_ADDRESS_TEXT] = {};// dotted address used
  trpc_connection_state* next = nullptr;  // guarded by the global lock
  int version = -1;                    // negotiated; -1 until set up
  int id = -1;
  int socket = -1;                     // -1 until connected
  int receive_timeout_ms = 0;          // the socket's SO_RCVTIMEO (0: none); guarded by call_lock
  int alive = 1;                       // guarded by call_lock
  uint32_t scrambler_in = 0;
  uint32_t scrambler_out = 0;
  meltrin_fish* fish_in = nullptr;
  meltrin_fish* fish_out = nullptr;
  meltrin_fish* fish_header = nullptr;
  // The request going out (header and payload) and the reply coming in,
  // kept between exchanges; guarded by call_lock. The keepalive frees them
  // on its round when the connection is idle.
  trpc_buffer request;
  trpc_buffer reply;
  // The connection's call queue (call_queue.h).
  std::mutex queue_mutex;
  std::condition_variable queue_idle;  // signalled when nobody serves the queue any more
  meltrin_queue* queue = nullptr;      // guarded by queue_mutex; null until made
  bool queue_served = false;           // guarded by queue_mutex: a thread runs its calls
  bool queue_stop = false;             // guarded by queue_mutex
};

// The library's global lock (guards the list and the id counter); made on
// first use. Null only when it cannot be made.
meltrin_mutex* trpc_global_lock();

// The record of an id, made and linked when the id has none; null for -2
// or when it cannot be made. A negative id other than -2 stops the process.
trpc_connection_state* meltrin_lookup_connection_state(int id);
// The record of an id, or null; never makes one. Takes no lock.
trpc_connection_state* meltrin_find_connection_state(int id);
// A new connection id.
int meltrin_new_connection_id();
// Unlinks the record, closes its socket and frees its lock, keystreams,
// buffers and itself. Nobody may use it any more.
void meltrin_free_connection_state(trpc_connection_state* state);
// Calls fn for each record under the global lock (the keepalive).
void trpc_for_each_connection(void (*fn)(trpc_connection_state*, void*), void* context);
