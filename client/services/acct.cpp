/*
 * Binds the accounting service's two session operations to the shared open and close shapes. The
 * operation names and version 1.3 are passed as template arguments.
 */
#include "client/services/acct.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kAccountingService{1, 3};
constexpr char kOpen[] = "ACCT_openSession";
constexpr char kClose[] = "ACCT_closeSession";
}  // namespace

int ACCT_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_account_opening<kOpen, kAccountingService>::call(conn, session, ticket);
}

int ACCT_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kAccountingService>::call(session, ticket);
}
