/*
 * Opens job-management sessions with the connection's account through trpc_account_opening and
 * closes them through the shared closing shape; the font file uses the same pair with its own
 * names and service pair.
 */
#include "client/services/jobm.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kJobManagementService{3, 22};
constexpr char kOpen[] = "JOBM_openSession";
constexpr char kClose[] = "JOBM_closeSession";
}  // namespace

int JOBM_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_account_opening<kOpen, kJobManagementService>::call(conn, session, ticket);
}

int JOBM_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kJobManagementService>::call(session, ticket);
}
