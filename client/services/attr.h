// The attribute service (ATTR_): a device's named attributes as texts and
// numbers, read through an attribute session.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

// Opens a session with the connection's account (two-hop).
int ATTR_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Closes it (one-hop).
int ATTR_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// One-hop: request "%O%O%O%0s%n%n" (count, numbers and values markers, the
// name, the device, the session id), reply "%n%0n%0@8n%0@08*s" (result,
// count, numbers, values). The arrays and texts are allocated; the caller
// frees them with meltrin_free.
int ATTR_getAttributeValues(MeltrinSessionHandle* session, int32_t device, const char* name, char*** values,
                            int32_t** numbers, int32_t* count, MeltrinTicket* ticket);
