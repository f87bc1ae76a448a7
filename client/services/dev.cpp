/*
 * Client side of the device service. Most operations run one wire call through trpc_path on a
 * queue layer. DEV_getNumDevices and DEV_getMessages instead start on a pool layer whose blocking
 * body runs the queued wire path itself without a ticket, which makes them two-hop. DEV_freeInfo
 * exchanges nothing and frees a record locally. Replies are decoded straight into the caller's
 * pointers through format strings and record tables.
 */
#include "client/services/dev.h"

#include "client/api/heap.h"
#include "client/services/shapes.h"

namespace {

constexpr trpc_service kDeviceService{1, 18};
constexpr char kCount[] = "DEV_getNumDevices";
constexpr char kNames[] = "DEV_getPrettyDeviceNameList";
constexpr char kInfo[] = "DEV_getInfo";
constexpr char kFree[] = "DEV_freeInfo";
constexpr char kMessages[] = "DEV_getMessages";
constexpr char kTrays[] = "DEV_getTrayInfo";

// The count is the reply's one value, stored as the server answered it (a
// negative one too); a failed exchange, or a reply too short to hold the
// count, counts no device.
int countWire(MeltrinServerHandle* conn, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kCount, kDeviceService, ticket);
  // A failure while building the request also counts no device, the same as a failed exchange; the
  // call sends no arguments.
  if (w.request("") != 0 || w.exchange() != 0) return 0;
  int count = w.reply("%n");
  // reply returns the decoded number itself, and replyTooShort tells a short reply apart from a
  // real count of 0.
  return w.replyTooShort() ? 0 : count;
}

int countPhysical(MeltrinServerHandle* conn, MeltrinTicket* ticket) {
  trpc_layer layer = trpc_queue_layer(kCount);
  layer.bad_handle = 0;  // the result is a count
  return trpc_path<MeltrinServerHandle*>::run(layer, countWire, conn, ticket);
}

int countBlocking(MeltrinServerHandle* conn, int32_t* count, MeltrinTicket*) {
  // The ticket is dropped, and this body always returns 0: the count goes only into *count.
  int n = countPhysical(conn, nullptr);
  // A null count discards the value, but the server is still asked.
  if (count != nullptr) *count = n;
  return 0;
}

int infoWire(MeltrinServerHandle* conn, int32_t device, MeltrinDeviceInfo** info, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kInfo, kDeviceService, ticket);
  // The device index is sent as a number after the info marker.
  if (int r = w.request("%O%n", trpc_wants(info), device); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  // Decodes into *info an allocated record laid out by the format and table pair; DEV_freeInfo
  // later releases it.
  return w.reply("%n%08*{", info, kMeltrinDeviceInfoFormat, kMeltrinDeviceInfoTable);
}

int freeBlocking(MeltrinServerHandle*, MeltrinDeviceInfo* info, MeltrinTicket*) {
  // A null record does nothing and returns 0.
  if (info == nullptr) return 0;
  // The three member allocations are released before the record, because freeing the record first
  // would lose their pointers.
  meltrin_core_free(info->model);
  meltrin_core_free(info->version);
  meltrin_core_free(info->numbers);
  meltrin_core_free(info);
  return 0;
}

int messagesWire(MeltrinServerHandle* conn, int32_t device, char** first, char** second, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kMessages, kDeviceService, ticket);
  // Both the markers and the decoded texts put second before first, the reverse of the parameters.
  if (int r = w.request("%O%O%n", trpc_wants(second), trpc_wants(first), device); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n%08s%08s", second, first);
}

int messagesPhysical(MeltrinServerHandle* conn, int32_t device, char** first, char** second, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t, char**, char**>::run(trpc_queue_layer(kMessages), messagesWire, conn,
                                                                      device, first, second, ticket);
}

int messagesBlocking(MeltrinServerHandle* conn, int32_t device, char** first, char** second, MeltrinTicket*) {
  // The outer ticket is not passed on, so the queued hop runs without one.
  return messagesPhysical(conn, device, first, second, nullptr);
}

int traysWire(MeltrinServerHandle* conn, int32_t device, MeltrinTrayInfo*** trays, int32_t* count,
              MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kTrays, kDeviceService, ticket);
  if (int r = w.request("%O%O%n", trpc_wants(count), trpc_wants(trays), device); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  int32_t ignored = 0;
  // A caller that passes no count still needs a place for the length, because the array decode
  // reads its size from it.
  int32_t* n = count != nullptr ? count : &ignored;
  // n first receives the count and then gives the array its length: for a count of 3, three
  // pointers are decoded, each pointing to an allocated tray record or null.
  return w.reply("%n%0n%0@08**{", n, trays, 1, n, kMeltrinTrayInfoFormat, kMeltrinTrayInfoTable);
}

}  // namespace

int DEV_getNumDevices(MeltrinServerHandle* conn, int32_t* count, MeltrinTicket* ticket) {
  // Pool layer first; countBlocking then takes the queue path itself.
  return trpc_path<MeltrinServerHandle*, int32_t*>::run(trpc_pool_layer(kCount), countBlocking, conn, count, ticket);
}

int DEV_getPrettyDeviceNameList(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket) {
  // This is the shared name-list shape, also used by LOCL_getLocales and LOCL_getEncodings.
  return trpc_name_list<kNames, kDeviceService>::call(conn, names, count, ticket);
}

int DEV_getInfo(MeltrinServerHandle* conn, int32_t device, MeltrinDeviceInfo** info, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t, MeltrinDeviceInfo**>::run(trpc_queue_layer(kInfo), infoWire, conn,
                                                                           device, info, ticket);
}

int DEV_freeInfo(MeltrinServerHandle* conn, MeltrinDeviceInfo* info, MeltrinTicket* ticket) {
  // The free layer wraps freeBlocking, which sends nothing to the server.
  return trpc_path<MeltrinServerHandle*, MeltrinDeviceInfo*>::run(trpc_record_free_layer(kFree), freeBlocking, conn,
                                                                 info, ticket);
}

int DEV_getMessages(MeltrinServerHandle* conn, int32_t device, char** first, char** second, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t, char**, char**>::run(trpc_pool_layer(kMessages), messagesBlocking,
                                                                      conn, device, first, second, ticket);
}

int DEV_getTrayInfo(MeltrinServerHandle* conn, int32_t device, MeltrinTrayInfo*** trays, int32_t* count,
                    MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t, MeltrinTrayInfo***, int32_t*>::run(trpc_queue_layer(kTrays),
                                                                                    traysWire, conn, device, trays,
                                                                                    count, ticket);
}
