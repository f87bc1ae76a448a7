/*
 * SERVER_getInfo passes infoWire to trpc_path with the queue layer named kInfo, and
 * SERVER_freeInfo passes freeBlocking with the record-free layer named kFree. infoWire decodes the
 * record through its format and table, and freeBlocking releases it.
 */
#include "client/services/server.h"

#include "client/api/heap.h"
#include "client/services/shapes.h"

namespace {

constexpr trpc_service kServerService{1, 5};
constexpr char kInfo[] = "SERVER_getInfo";
constexpr char kFree[] = "SERVER_freeInfo";

// Stops at the first nonzero code, so a failed request or exchange never reaches the reply
// decoding.
int infoWire(MeltrinServerHandle* conn, MeltrinServerInfo** info, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kInfo, kServerService, ticket);
  if (int r = w.request("%O", trpc_wants(info)); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n%08*{", info, kMeltrinServerInfoFormat, kMeltrinServerInfoTable);
}

int freeBlocking(MeltrinServerHandle*, MeltrinServerInfo* info, MeltrinTicket*) {
  if (info == nullptr) return 0;
  // The texts go first because they cannot be reached once the record is freed.
  for (char* text : {info->text1, info->text2, info->text3, info->text4, info->text5}) meltrin_core_free(text);
  meltrin_core_free(info);
  return 0;
}

}  // namespace

int SERVER_getInfo(MeltrinServerHandle* conn, MeltrinServerInfo** info, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, MeltrinServerInfo**>::run(trpc_queue_layer(kInfo), infoWire, conn, info,
                                                                  ticket);
}

int SERVER_freeInfo(MeltrinServerHandle* conn, MeltrinServerInfo* info, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, MeltrinServerInfo*>::run(trpc_record_free_layer(kFree), freeBlocking, conn,
                                                                 info, ticket);
}
