// The job-management service (JOBM_): its sessions, which only the capability probe of
// connect opens and closes again.
#pragma once

#include "client/api/client_types.h"

// Opens a session with the connection's account (two-hop).
int JOBM_openSession(MeltrinServerHandle* conn, MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Closes it (one-hop).
int JOBM_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket);
