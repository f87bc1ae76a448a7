/*
 * Holds the non-template steps of the layered call path: recording the operation's name on the
 * record, marking a failed bridge, and routing a bridged record to the bridge library's function.
 */
#include "client/api/call_path.h"

#include <cstdio>

#include "client/api/bridge.h"

void trpc_record_operation(MeltrinServerHandle* record, const char* name) {
  std::atomic_ref<const char*>(record->operation).store(name, std::memory_order_relaxed);
}

void trpc_mark_bridge_failed(MeltrinServerHandle* record) {
  if (record != nullptr) std::atomic_ref<int32_t>(record->bridge_state).store(-1, std::memory_order_relaxed);
}

int trpc_route(MeltrinServerHandle* record, const char* name, void** function) {
  *function = nullptr;
  int32_t state = std::atomic_ref<int32_t>(record->bridge_state).load(std::memory_order_relaxed);
  // A direct record needs no function; a bridged one looks up the prefix plus the name, e.g.
  // NEW_BRIDGE_ plus the operation's name.
  if (state == 0) return 0;
  if (state < 0) return MELTRIN_ERR_NO_SERVER;
  if (record->bridge_flag == 0) return MELTRIN_ERR_UNSUPPORTED;
  char symbol[128];
  std::snprintf(symbol, sizeof symbol, "%s%s", kMeltrinBridgePrefix, name);
  *function = meltrin_new_bridge_lookup(symbol);
  return *function != nullptr ? 0 : MELTRIN_ERR_UNSUPPORTED;
}
