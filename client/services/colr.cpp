/*
 * Client side of the colour-profile service and its ICCM_ mapping calls, each one exchange run
 * through trpc_path on a queue layer named after the operation. openWire starts a session, and
 * trpc_session_opened stores its id in the record. mapWire and linkWire then send that session_id
 * on the session's connection and decode one allocated text. Closing uses the shared
 * trpc_session_closing shape.
 */
#include "client/services/colr.h"

#include "client/services/shapes.h"

namespace {

// The ICCM_ operations are sent to this same service pair, not to one of their own.
constexpr trpc_service kColourProfileService{1, 0};
constexpr char kOpen[] = "COLR_openSession";
constexpr char kClose[] = "COLR_closeSession";
constexpr char kMap[] = "ICCM_mapDescriptionToProfile";
constexpr char kLink[] = "ICCM_doesDeviceLinkProfileExist";

int openWire(MeltrinServerHandle* conn, const char* profileSet, const char* text1, const char* text2,
             const char* locale, const char* text4, const char* text5, MeltrinSessionHandle* session,
             MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kOpen, kColourProfileService, ticket);
  // After the session marker, the six texts are packed last parameter first, so profileSet goes at
  // the end.
  if (int r = w.request("%O%0s%0s%0s%0s%0s%0s", trpc_wants(session), text5, text4, locale, text2, text1, profileSet);
      r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  return trpc_session_opened(w, conn, session);
}

int mapWire(MeltrinSessionHandle* session, const char* description, char** id, MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kMap, kColourProfileService, ticket);
  // As in every session call here, the session id is packed last.
  if (int r = w.request("%O%0s%n", trpc_wants(id), description, session->session_id); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  // A result of 0 can come without an id, so callers check the text as well as the result.
  return w.reply("%n%08s", id);
}

int linkWire(MeltrinSessionHandle* session, const char* source, const char* destination, int32_t limit, char** name,
             MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kLink, kColourProfileService, ticket);
  // limit goes as a number right after the marker; destination precedes source, the reverse of the
  // parameters.
  if (int r = w.request("%O%n%0s%0s%n", trpc_wants(name), limit, destination, source, session->session_id); r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  // The name is decoded into *name as an allocated text that the caller frees.
  return w.reply("%n%08s", name);
}

}  // namespace

int COLR_openSession(MeltrinServerHandle* conn, const char* profileSet, const char* text1, const char* text2,
                     const char* locale, const char* text4, const char* text5, MeltrinSessionHandle* session,
                     MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, const char*, const char*, const char*, const char*, const char*, const char*,
                   MeltrinSessionHandle*>::run(trpc_queue_layer(kOpen), openWire, conn, profileSet, text1, text2,
                                               locale, text4, text5, session, ticket);
}

int COLR_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kColourProfileService>::call(session, ticket);
}

int ICCM_mapDescriptionToProfile(MeltrinSessionHandle* session, const char* description, char** id,
                                 MeltrinTicket* ticket) {
  return trpc_path<MeltrinSessionHandle*, const char*, char**>::run(trpc_queue_layer(kMap), mapWire, session,
                                                                    description, id, ticket);
}

int ICCM_doesDeviceLinkProfileExist(MeltrinSessionHandle* session, const char* source, const char* destination,
                                    int32_t limit, char** name, MeltrinTicket* ticket) {
  return trpc_path<MeltrinSessionHandle*, const char*, const char*, int32_t, char**>::run(
      trpc_queue_layer(kLink), linkWire, session, source, destination, limit, name, ticket);
}
