/*
 * Connection-management entry points, each passed through trpc_path with a connect or pool layer.
 * Connecting and disconnecting do their work in the trpc_blocking_ functions. INIT_setTimeout only
 * stores seconds on the record. INIT_serverIsReady maps the result of one raw exchange to a client
 * code.
 */
#include "client/services/init.h"

#include "client/api/connection.h"
#include "client/services/shapes.h"

namespace {

constexpr char kConnect[] = "INIT_connectToServer";
constexpr char kConnectNonStandard[] = "INIT_connectToNonStandardServer";
constexpr char kDisconnect[] = "INIT_disconnectFromServer";
constexpr char kTimeout[] = "INIT_setTimeout";
constexpr char kReady[] = "INIT_serverIsReady";
constexpr char kReadyExchange[] = "are_all_services_ready";
// These are the two special results of the readiness exchange; any other value maps to
// MELTRIN_ERR_UNSUPPORTED.
constexpr int32_t kAllReady = -7246;
constexpr int32_t kNotReady = -7245;

int connectBlocking(const char* host, const char* user, const char* password, MeltrinServerHandle* conn,
                    MeltrinTicket* ticket) {
  // Every default is spelled out here: no type, and -1 for port, version and time-out.
  return trpc_blocking_INIT_connectToNonStandardServer(host, user, password, nullptr, -1, -1, -1, conn, ticket);
}

int timeoutBlocking(MeltrinServerHandle* conn, int32_t seconds, MeltrinTicket*) {
  // No exchange and no check on seconds: a value of 0 or below is stored as given.
  conn->timeout = seconds;
  return 0;
}

int readyBlocking(MeltrinServerHandle* conn, MeltrinTicket* ticket) {
  uint8_t* reply = nullptr;
  // Calls trpc_call directly with the record's connection id and version and an empty payload, so
  // no service pair is involved; the return value itself carries the readiness answer.
  int r = trpc_call(conn->connection_id, kReadyExchange, nullptr, 0, 0, &reply, conn->version, 0, 0, 0, 0, ticket);
  // The reply buffer is released unread, because only the return code matters.
  meltrin_core_free(reply);
  if (r == kAllReady) return 0;
  // For example, -7245 gives MELTRIN_ERR_REFUSED, while 0 or a transport error gives
  // MELTRIN_ERR_UNSUPPORTED.
  return r == kNotReady ? MELTRIN_ERR_REFUSED : MELTRIN_ERR_UNSUPPORTED;
}

}  // namespace

int INIT_connectToServer(const char* host, const char* user, const char* password, MeltrinServerHandle* conn,
                         MeltrinTicket* ticket) {
  return trpc_path<const char*, const char*, const char*, MeltrinServerHandle*>::run(
      trpc_connect_layer(kConnect), connectBlocking, host, user, password, conn, ticket);
}

int INIT_connectToNonStandardServer(const char* host, const char* user, const char* password, const char* type,
                                    int32_t port, int32_t version, int32_t timeout, MeltrinServerHandle* conn,
                                    MeltrinTicket* ticket) {
  return trpc_path<const char*, const char*, const char*, const char*, int32_t, int32_t, int32_t,
                   MeltrinServerHandle*>::run(trpc_connect_layer(kConnectNonStandard),
                                              trpc_blocking_INIT_connectToNonStandardServer, host, user, password,
                                              type, port, version, timeout, conn, ticket);
}

int INIT_disconnectFromServer(MeltrinServerHandle* conn, MeltrinTicket* ticket) {
  trpc_layer layer = trpc_pool_layer(kDisconnect);
  layer.routes = false;  // the body deals with bridged connections
  return trpc_path<MeltrinServerHandle*>::run(layer, trpc_blocking_INIT_disconnectFromServer, conn, ticket);
}

int INIT_setTimeout(MeltrinServerHandle* conn, int32_t seconds, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t>::run(trpc_pool_layer(kTimeout), timeoutBlocking, conn, seconds,
                                                       ticket);
}

int INIT_serverIsReady(MeltrinServerHandle* conn, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*>::run(trpc_pool_layer(kReady), readyBlocking, conn, ticket);
}
