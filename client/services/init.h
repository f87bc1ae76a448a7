// Connection management (INIT_): connect, disconnect, the call time-out and
// the server's readiness. All run on a pool worker, or on the caller's
// thread when it gives no ticket; see client/api/connection.h for what
// connecting does.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

// INIT_connectToNonStandardServer(host, user, password, no type, port -1,
// version -1, time-out -1, conn, ticket).
int INIT_connectToServer(const char* host, const char* user, const char* password, MeltrinServerHandle* conn,
                         MeltrinTicket* ticket);
// Connects conn: 0; -7 no host or it cannot be resolved; -3 no socket; -9
// no connection, no valid server, or one that fails the probe or is too old
// for the type; -6 the account was refused; -103 the connect's ticket was
// cancelled (within the bound of NB_cancel); or a code of the password
// check or of the bridge library; -12 without a record. user null: "guest";
// password null: "". type: null, "trpc", "fulltrpc", "fulltrpcorrqm",
// "pgs4" (any case) or one only the bridge serves. port below 0: the default
// port (8021 unless set, client/api/connection.h). version 0 or below:
// negotiated. timeout: seconds for the socket connect, the banner and the
// version request (24 when 0 or less).
int INIT_connectToNonStandardServer(const char* host, const char* user, const char* password, const char* type,
                                    int32_t port, int32_t version, int32_t timeout, MeltrinServerHandle* conn,
                                    MeltrinTicket* ticket);
// 0; -6 while other calls still use the connection; -3 a bridged connection
// whose library lacks the disconnect; the bridge library's code; -1 a record
// without a connection. On 0 every field of conn is zero.
int INIT_disconnectFromServer(MeltrinServerHandle* conn, MeltrinTicket* ticket);
// Stores the seconds each later call may wait for its reply; 0.
int INIT_setTimeout(MeltrinServerHandle* conn, int32_t seconds, MeltrinTicket* ticket);
// The exchange "are_all_services_ready", outside the connection's queue: 0
// all services ready, -6 not ready, -100 any other answer or failure.
int INIT_serverIsReady(MeltrinServerHandle* conn, MeltrinTicket* ticket);
