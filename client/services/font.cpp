/*
 * Opens font-service sessions with the connection's account through trpc_account_opening and
 * closes them through the shared closing shape, as the job-management file does.
 */
#include "client/services/font.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kFontService{4, 0};
constexpr char kOpen[] = "FONT_openSession";
constexpr char kClose[] = "FONT_closeSession";
}  // namespace

int FONT_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_account_opening<kOpen, kFontService>::call(conn, session, ticket);
}

int FONT_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kFontService>::call(session, ticket);
}
