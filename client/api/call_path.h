// The layered call path shared by every operation. An operation is a chain
// of layers; this file is the generic public or physical layer, which
//   - checks the record (its self pointer; a session's connection record),
//   - records the operation's name on it,
//   - sends the call to the bridge library when the connection is bridged,
//   - packs the arguments and starts the call through trpc_nb_spawn, on the
//     worker pool or on the connection's queue (a caller that waits runs
//     a pool call itself, and serves the queue when nobody does),
//   - and, when the caller gave no ticket, waits for the result;
// and the thunk on the other side, which unpacks the arguments and calls
// the bridge function or the next layer. Only the thunk's thread touches
// the pack; the arguments it holds (pointers, never copies) must stay valid
// until the call has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <tuple>

#include "client/api/client_types.h"
#include "client/api/tickets.h"

// How one layer treats its call.
struct trpc_layer {
  const char* name;       // the operation's own name (a static text)
  int mode;               // TRPC_SPAWN_POOL or TRPC_SPAWN_QUEUE
  bool checks;            // the record check and its name (not the connects)
  bool routes;            // bridge routing
  bool null_record_ok;    // the record frees accept a null connection record
  int32_t bad_handle;     // the result of a failed check
};

// The public layer of a two-hop or local operation.
constexpr trpc_layer trpc_pool_layer(const char* name) {
  return {name, TRPC_SPAWN_POOL, true, true, false, MELTRIN_ERR_BAD_HANDLE};
}
// The public layer of a one-hop operation, and every physical layer.
constexpr trpc_layer trpc_queue_layer(const char* name) {
  return {name, TRPC_SPAWN_QUEUE, true, true, false, MELTRIN_ERR_BAD_HANDLE};
}

// The public layer of the record frees: a null connection record passes,
// and there is no bridge routing.
constexpr trpc_layer trpc_record_free_layer(const char* name) {
  return {name, TRPC_SPAWN_POOL, true, false, true, MELTRIN_ERR_BAD_HANDLE};
}
// The public layer of connect: no record yet to check, name or route.
constexpr trpc_layer trpc_connect_layer(const char* name) {
  return {name, TRPC_SPAWN_POOL, false, false, false, MELTRIN_ERR_BAD_HANDLE};
}

// The connection record a layer's first argument names (null for the
// connects, whose first argument is the host).
inline MeltrinServerHandle* trpc_record_of(MeltrinServerHandle* handle) { return handle; }
inline MeltrinServerHandle* trpc_record_of(MeltrinSessionHandle* session) {
  return session != nullptr ? session->connection : nullptr;
}
inline MeltrinServerHandle* trpc_record_of(const char*) { return nullptr; }

// Whether the first argument fails the check before its self pointer.
inline bool trpc_lacks_record(MeltrinServerHandle* handle, const trpc_layer& layer) {
  return handle == nullptr && !layer.null_record_ok;
}
inline bool trpc_lacks_record(MeltrinSessionHandle* session, const trpc_layer&) {
  return session == nullptr || session->connection == nullptr;
}
inline bool trpc_lacks_record(const char*, const trpc_layer&) { return false; }

// Bridge routing of a record: 0 with the bridge function (null for a direct
// connection) in *function; -9 after a bridge function failed; -100 when
// the bridge flag is clear or the library lacks the function.
int trpc_route(MeltrinServerHandle* record, const char* name, void** function);
// After a bridge function answered -9: every later call on the record fails.
void trpc_mark_bridge_failed(MeltrinServerHandle* record);
// Records the name of the operation started on the record.
void trpc_record_operation(MeltrinServerHandle* record, const char* name);

template <typename First, typename... Rest>
struct trpc_path {
  using Fn = int (*)(First, Rest..., MeltrinTicket*);

  // Runs the layer: with a caller ticket the spawn's result (the
  // operation's own result comes through the ticket), without one the
  // operation's result.
  static int run(const trpc_layer& layer, Fn next, First first, Rest... rest, MeltrinTicket* ticket) {
    MeltrinServerHandle* record = trpc_record_of(first);
    if (layer.checks) {
      if (trpc_lacks_record(first, layer) || (record != nullptr && record->self != record)) return layer.bad_handle;
      if (record != nullptr) trpc_record_operation(record, layer.name);
    }
    if (ticket != nullptr) ticket->server = nullptr;
    Fn bridge = nullptr;
    if (layer.routes && record != nullptr) {
      void* function = nullptr;
      if (int r = trpc_route(record, layer.name, &function); r != 0) return r;
      bridge = reinterpret_cast<Fn>(function);
    }
    MeltrinTicket own{};
    MeltrinTicket* used = ticket != nullptr ? ticket : &own;
    auto* pack = new (std::nothrow) Pack{bridge, next, Arguments(first, rest..., used)};
    if (pack == nullptr) return MELTRIN_ERR_NO_MEMORY;
    used->server = record;
    // A caller that waits runs its pool call itself, and serves the queue
    // for its queued call when nobody else does: no hand-off to another
    // thread and back.
    int mode = layer.mode;
    if (ticket == nullptr) mode = mode == TRPC_SPAWN_QUEUE ? TRPC_SPAWN_QUEUE_SERVED : TRPC_SPAWN_HERE;
    int spawned = trpc_nb_spawn(used, &thunk, pack, mode);
    if (spawned != 0) {
      delete pack;
      return spawned;
    }
    if (ticket != nullptr) return 0;
    int32_t result = 0;
    nb_wait_check_progress_and_destroy(used, nullptr, nullptr, &result);
    return result;
  }

 private:
  using Arguments = std::tuple<First, Rest..., MeltrinTicket*>;
  struct Pack {
    Fn bridge;  // null: call next
    Fn next;
    Arguments arguments;
  };

  static int thunk(void* block) {
    std::unique_ptr<Pack> pack(static_cast<Pack*>(block));
    const Fn bridge = pack->bridge;
    const Fn next = pack->next;
    const Arguments arguments = pack->arguments;
    pack.reset();
    if (bridge == nullptr) return std::apply(next, arguments);
    int r = std::apply(bridge, arguments);
    if (r == MELTRIN_ERR_NO_SERVER) trpc_mark_bridge_failed(trpc_record_of(std::get<0>(arguments)));
    return r;
  }
};
