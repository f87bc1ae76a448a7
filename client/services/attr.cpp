/*
 * Carries the attribute service. Session open and close reuse the shared shapes. Attribute values
 * go through a local wire call, which trpc_path runs behind the queue layer named after the
 * operation.
 */
#include "client/services/attr.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kAttributeService{2, 4};
constexpr char kOpen[] = "ATTR_openSession";
constexpr char kClose[] = "ATTR_closeSession";
constexpr char kValues[] = "ATTR_getAttributeValues";

int values(MeltrinSessionHandle* session, int32_t device, const char* name, char*** texts, int32_t** numbers,
           int32_t* count, MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kValues, kAttributeService, ticket);
  // The three %O markers tell the server which out-parameters to send, in the order count,
  // numbers, texts, matching the order of the reply format.
  if (int r = w.request("%O%O%O%0s%n%n", trpc_wants(count), trpc_wants(numbers), trpc_wants(texts), name, device,
                        session->session_id);
      r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  // A count is always decoded, into ignored when the caller gave none, because n is also passed
  // after each array in the reply format.
  int32_t ignored = 0;
  int32_t* n = count != nullptr ? count : &ignored;
  return w.reply("%n%0n%0@8n%0@08*s", n, numbers, 1, n, texts, 1, n);
}
}  // namespace

int ATTR_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_account_opening<kOpen, kAttributeService>::call(conn, session, ticket);
}

int ATTR_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kAttributeService>::call(session, ticket);
}

int ATTR_getAttributeValues(MeltrinSessionHandle* session, int32_t device, const char* name, char*** texts,
                            int32_t** numbers, int32_t* count, MeltrinTicket* ticket) {
  return trpc_path<MeltrinSessionHandle*, int32_t, const char*, char***, int32_t**, int32_t*>::run(
      trpc_queue_layer(kValues), values, session, device, name, texts, numbers, count, ticket);
}
