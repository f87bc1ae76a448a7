// The authentication service (AUTH_): the password check of connect.
#pragma once

#include "client/api/client_types.h"

// Checks the account (one-hop): request "%0#s%0#s" (password, user), reply
// "%n". Connect turns the server's -100 into -6.
int AUTH_verifyPassword(MeltrinServerHandle* conn, const char* user, const char* password, MeltrinTicket* ticket);
