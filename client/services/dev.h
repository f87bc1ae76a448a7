// The device service (DEV_): the server's devices, their information
// records, status messages and paper trays. Results are allocated; callers
// free them with meltrin_free (device records with DEV_freeInfo).
#pragma once

#include <cstdint>

#include "client/api/client_types.h"
#include "client/api/records.h"

// The number of devices (two-hop). The server's one reply value is the
// count itself; it goes into *count and the result is 0. A failed exchange
// or a failed record check also gives a count of 0; a refused bridge
// routing or start gives its negative code as the count.
int DEV_getNumDevices(MeltrinServerHandle* conn, int32_t* count, MeltrinTicket* ticket);
// The devices' display names (one-hop): request "%O%O", reply
// "%n%0n%0@08*s".
int DEV_getPrettyDeviceNameList(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket);
// A device's information record (one-hop): request "%O%n", reply "%n%08*{".
int DEV_getInfo(MeltrinServerHandle* conn, int32_t device, MeltrinDeviceInfo** info, MeltrinTicket* ticket);
// Frees a device record and its texts and list (local); null is ignored; 0.
// The connection record may be null.
int DEV_freeInfo(MeltrinServerHandle* conn, MeltrinDeviceInfo* info, MeltrinTicket* ticket);
// The device's two status messages (two-hop): request "%O%O%n" (second and
// first markers, device), reply "%n%08s%08s" (second, then first).
int DEV_getMessages(MeltrinServerHandle* conn, int32_t device, char** first, char** second, MeltrinTicket* ticket);
// The device's trays (one-hop): request "%O%O%n" (count and trays markers,
// device), reply "%n%0n%0@08**{": an allocated array of count pointers,
// each to an allocated record or null. The caller frees each record's two
// texts, its three lists and their texts, the record, and last the array.
int DEV_getTrayInfo(MeltrinServerHandle* conn, int32_t device, MeltrinTrayInfo*** trays, int32_t* count,
                    MeltrinTicket* ticket);
