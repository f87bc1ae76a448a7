/*
 * Sends the password check as one queued exchange. AUTH_verifyPassword runs verify through
 * trpc_path's queue layer, and verify returns the first nonzero step code or else the reply's
 * number.
 */
#include "client/services/auth.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kAuthService{1, 2};
constexpr char kVerify[] = "AUTH_verifyPassword";

int verify(MeltrinServerHandle* conn, const char* user, const char* password, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kVerify, kAuthService, ticket);
  // The password is packed before the user, the reverse of the parameter order.
  if (int r = w.request("%0#s%0#s", password, user); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n");
}
}  // namespace

int AUTH_verifyPassword(MeltrinServerHandle* conn, const char* user, const char* password, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, const char*, const char*>::run(trpc_queue_layer(kVerify), verify, conn, user,
                                                                       password, ticket);
}
