/*
 * Sets the session's connection before reading the session id from the reply; a null session gets
 * no id.
 */
#include "client/services/shapes.h"

int trpc_session_opened(trpc_wire_call& call, MeltrinServerHandle* record, MeltrinSessionHandle* session) {
  if (session == nullptr) return call.reply("%n%0n", static_cast<int32_t*>(nullptr));
  session->connection = record;
  return call.reply("%n%0n", &session->session_id);
}
