// The remote-call client of the print server, whole: connection records,
// tickets and every service operation. Every operation takes an optional
// ticket last; without one it waits and returns the operation's result.
// The client never clears an out-parameter on failure, so callers set them
// to null or 0 first; results it allocates are freed with meltrin_free.
#pragma once

#include "client/api/client_types.h"
#include "client/api/connection.h"
#include "client/api/records.h"
#include "client/api/tickets.h"
#include "client/services/acct.h"
#include "client/services/attr.h"
#include "client/services/auth.h"
#include "client/services/cldf.h"
#include "client/services/colr.h"
#include "client/services/dev.h"
#include "client/services/dl.h"
#include "client/services/feat.h"
#include "client/services/font.h"
#include "client/services/init.h"
#include "client/services/jobm.h"
#include "client/services/locl.h"
#include "client/services/server.h"
