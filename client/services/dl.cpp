/*
 * Opens and cancels download-service sessions. The open is the bare wire function, called without
 * trpc_path, so it runs on whatever thread its caller uses. The cancel takes the shared closing
 * shape.
 */
#include "client/services/dl.h"

#include "client/services/shapes.h"

namespace {
constexpr trpc_service kDownloadService{1, 6};
constexpr char kOpen[] = "DL_openSession";
constexpr char kCancel[] = "DL_cancel";
}  // namespace

int trpc_physical_trpc_blocking_DL_openSession(MeltrinServerHandle* conn, const char* text1, const char* text2,
                                               const char* text3, const char* text4, const char* text5,
                                               MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kOpen, kDownloadService, ticket);
  // Texts 5 and 4 use the %0#s form, as the password and user of the authentication check do; the
  // other three use plain %0s.
  if (int r = w.request("%O%0#s%0#s%0s%0s%0s", trpc_wants(session), text5, text4, text3, text2, text1); r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  return trpc_session_opened(w, conn, session);
}

int DL_cancel(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kCancel, kDownloadService>::call(session, ticket);
}
