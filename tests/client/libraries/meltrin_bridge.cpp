// A stand-in for the bridge library "libmeltrin_bridge.dylib": it serves a
// pretend connection. Built for the tests only; never on a search path.
#include <cstdio>

#include "client/api/client_types.h"
#include "client/api/records.h"
#include "test_bridge.h"

namespace {
// The single record of settings and counters, shared with the tests through
// meltrin_test_bridge_control.
TestBridge gBridge;
}

extern "C" {

__attribute__((visibility("default"))) TestBridge* meltrin_test_bridge_control() { return &gBridge; }

__attribute__((visibility("default"))) int NEW_BRIDGE_INIT_connectToServer(const char* host, const char*, const char*,
                                                                          MeltrinServerHandle* handle, int32_t,
                                                                          MeltrinTicket*) {
  // Every call is counted, refused ones too. The host is recorded, or "(null)", cut to fit the
  // buffer.
  ++gBridge.connects;
  std::snprintf(gBridge.lastHost, sizeof gBridge.lastHost, "%s", host != nullptr ? host : "(null)");
  // While accept is 0, connects fail without touching the record.
  if (!gBridge.accept) return MELTRIN_ERR_NO_SERVER;
  // Each accepted connect takes the next id.
  handle->connection_id = gBridge.nextId++;
  handle->bridge_flag = gBridge.bridgeFlag;
  handle->cancel_refusal = gBridge.cancelRefusal;
  return 0;
}

__attribute__((visibility("default"))) int NEW_BRIDGE_INIT_disconnectFromServer(MeltrinServerHandle*,
                                                                               MeltrinTicket*) {
  ++gBridge.disconnects;
  return 0;
}

// Always answers 42 devices, and counts each call.
__attribute__((visibility("default"))) int NEW_BRIDGE_DEV_getNumDevices(MeltrinServerHandle*, int32_t* count,
                                                                       MeltrinTicket*) {
  ++gBridge.deviceCounts;
  *count = 42;
  return 0;
}

// A bridged server that has gone away.
__attribute__((visibility("default"))) int NEW_BRIDGE_SERVER_getInfo(MeltrinServerHandle*, MeltrinServerInfo**, MeltrinTicket*) {
  // Always answers MELTRIN_ERR_NO_SERVER.
  return MELTRIN_ERR_NO_SERVER;
}

}  // extern "C"
