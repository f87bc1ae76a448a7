/*
 * Fetches the feature list in one queued exchange. list sends three markers and decodes a count
 * and then two parallel text arrays of that length.
 */
#include "client/services/feat.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kFeatureService{2, 0};
constexpr char kList[] = "FEAT_getFeatureList";

int list(MeltrinServerHandle* conn, char*** keys, char*** values, int32_t* count, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kList, kFeatureService, ticket);
  if (int r = w.request("%O%O%O", trpc_wants(count), trpc_wants(values), trpc_wants(keys)); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  int32_t ignored = 0;
  // Without a caller count, ignored receives the length so that both array decodes still know
  // their size; values decode before keys.
  int32_t* n = count != nullptr ? count : &ignored;
  return w.reply("%n%0n%0@08*s%0@08*s", n, values, 1, n, keys, 1, n);
}
}  // namespace

int FEAT_getFeatureList(MeltrinServerHandle* conn, char*** keys, char*** values, int32_t* count,
                        MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, char***, char***, int32_t*>::run(trpc_queue_layer(kList), list, conn, keys,
                                                                         values, count, ticket);
}
