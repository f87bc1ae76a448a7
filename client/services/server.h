// The server-information service (SERVER_).
#pragma once

#include "client/api/client_types.h"
#include "client/api/records.h"

// The server's information record (one-hop): request "%O", reply "%n%08*{".
int SERVER_getInfo(MeltrinServerHandle* conn, MeltrinServerInfo** info, MeltrinTicket* ticket);
// Frees the record and its five texts (local); null is ignored; 0. The
// connection record may be null.
int SERVER_freeInfo(MeltrinServerHandle* conn, MeltrinServerInfo* info, MeltrinTicket* ticket);
