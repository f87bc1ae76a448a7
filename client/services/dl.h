// The download service (DL_): its test session, which the capability probe
// of connect opens on the connecting worker and cancels again.
#pragma once

#include "client/api/client_types.h"

// The wire call alone (no layers): request "%O%0#s%0#s%0s%0s%0s" (session
// marker, text 5, text 4, text 3, text 2, text 1), reply "%n%0n". Runs on
// the calling thread, under the connection's call lock only: nothing else
// may use the connection meanwhile.
int trpc_physical_trpc_blocking_DL_openSession(MeltrinServerHandle* conn, const char* text1, const char* text2,
                                               const char* text3, const char* text4, const char* text5,
                                               MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Ends the session (one-hop).
int DL_cancel(MeltrinSessionHandle* session, MeltrinTicket* ticket);
