// The feature service (FEAT_): the server's features as key and value texts.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

// One-hop: request "%O%O%O" (count, values and keys markers), reply
// "%n%0n%0@08*s%0@08*s" (result, count, values, keys). Both arrays and
// their texts are allocated; the caller frees them with meltrin_free.
int FEAT_getFeatureList(MeltrinServerHandle* conn, char*** keys, char*** values, int32_t* count,
                        MeltrinTicket* ticket);
