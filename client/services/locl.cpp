/*
 * Client side of the localisation service, with a string cache kept for each session. Most public
 * calls start on a pool layer whose blocking body runs the queued wire path without a ticket; the
 * name queries use shared shapes instead. A successful open or close calls locl_count_open or
 * locl_count_close, and closing drops the session's cache. LOCL_cacheStrings loads the server's
 * whole key and value tree into that cache. String lookups try the cache before each server call
 * and fall back from the context form to the plain one.
 */
#include "client/services/locl.h"

#include "client/api/heap.h"
#include "client/api/locl_cache.h"
#include "client/services/shapes.h"

namespace {

constexpr trpc_service kLocalisationService{1, 4};
constexpr char kOpen[] = "LOCL_openSession";
constexpr char kClose[] = "LOCL_closeSession";
constexpr char kString[] = "LOCL_getString";
constexpr char kStringWithContext[] = "LOCL_getStringWithContext";
constexpr char kLocales[] = "LOCL_getLocales";
constexpr char kDefaultLocale[] = "LOCL_getDefaultLocale";
constexpr char kEncodings[] = "LOCL_getEncodings";
constexpr char kDefaultEncoding[] = "LOCL_getDefaultEncoding";
constexpr char kTree[] = "LOCL_getTree";
constexpr char kCache[] = "LOCL_cacheStrings";

int openWire(MeltrinServerHandle* conn, int32_t index, const char* locale, const char* encoding,
             MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kOpen, kLocalisationService, ticket);
  // Encoding comes before locale, and index goes last, reversing the parameters.
  if (int r = w.request("%O%0s%0s%n", trpc_wants(session), encoding, locale, index); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return trpc_session_opened(w, conn, session);
}

int openBlocking(MeltrinServerHandle* conn, int32_t index, const char* locale, const char* encoding,
                 MeltrinSessionHandle* session, MeltrinTicket*) {
  // The outer ticket stays with the pool hop; the queued open runs with nullptr.
  int r = trpc_path<MeltrinServerHandle*, int32_t, const char*, const char*, MeltrinSessionHandle*>::run(
      trpc_queue_layer(kOpen), openWire, conn, index, locale, encoding, session, nullptr);
  // Only a successful open is counted, just as close counts only a successful close.
  if (r == 0) locl_count_open();
  return r;
}

int closeBlocking(MeltrinSessionHandle* session, MeltrinTicket*) {
  int r = trpc_path<MeltrinSessionHandle*>::run(trpc_queue_layer(kClose),
                                                trpc_session_closing<kClose, kLocalisationService>::wire, session,
                                                nullptr);
  // The cache is dropped even when the close fails, so a session still open after a failed close
  // has lost its cached strings.
  locl_drop_cache(session);
  if (r == 0) locl_count_close();
  return r;
}

int stringWire(MeltrinSessionHandle* session, const char* key, char** text, MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kString, kLocalisationService, ticket);
  if (int r = w.request("%O%0s%n", trpc_wants(text), key, session->session_id); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n%08s", text);
}

int stringWithContextWire(MeltrinSessionHandle* session, const char* context, const char* key, char** text,
                          MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kStringWithContext, kLocalisationService, ticket);
  // key is packed before context.
  if (int r = w.request("%O%0s%0s%n", trpc_wants(text), key, context, session->session_id); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n%08s", text);
}

// The cache's answer; a caller that wants no text still learns whether
// there is one.
bool cached(MeltrinSessionHandle* session, const char* context, const char* key, char** text) {
  char* found = nullptr;
  // A hit is a return of 0 from the cache lookup; whatever the lookup returns, found is either
  // handed to the caller or freed.
  bool hit = locl_getCachedStringWithContext(session, context, key, &found) == 0;
  if (text != nullptr) {
    *text = found;
  } else {
    meltrin_core_free(found);
  }
  return hit;
}

int stringWithContextBlocking(MeltrinSessionHandle* session, const char* context, const char* key, char** text,
                              MeltrinTicket*) {
  // Cleared first, so *text stays null unless a cache hit or a reply supplies a text.
  if (text != nullptr) *text = nullptr;
  // The order is cache with context, server with context, cache without context, then server
  // without; a server that lacks the context operation returns MELTRIN_ERR_UNSUPPORTED, and the
  // plain key is tried next.
  if (cached(session, context, key, text)) return 0;
  int r = trpc_path<MeltrinSessionHandle*, const char*, const char*, char**>::run(
      trpc_queue_layer(kStringWithContext), stringWithContextWire, session, context, key, text, nullptr);
  // Any other result, success or failure, ends the lookup; only the unsupported code falls back.
  if (r != MELTRIN_ERR_UNSUPPORTED) return r;
  // The fallback cache lookup passes a null context.
  if (cached(session, nullptr, key, text)) return 0;
  return trpc_path<MeltrinSessionHandle*, const char*, char**>::run(trpc_queue_layer(kString), stringWire, session,
                                                                    key, text, nullptr);
}

int treeWire(MeltrinSessionHandle* session, char*** keys, char*** values, int32_t* count, MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kTree, kLocalisationService, ticket);
  // Unlike the feature list, count is used as given: its only caller passes a local, so it is
  // never null here.
  if (int r = w.request("%O%O%O%n", trpc_wants(count), trpc_wants(values), trpc_wants(keys), session->session_id);
      r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  return w.reply("%n%0n%0@08*s%0@08*s", count, values, 1, count, keys, 1, count);
}

int cacheBlocking(MeltrinSessionHandle* session, MeltrinTicket*) {
  char** keys = nullptr;
  char** values = nullptr;
  int32_t count = 0;
  // keys, values and count are locals; the whole tree is decoded into them and then handed on.
  int r = trpc_path<MeltrinSessionHandle*, char***, char***, int32_t*>::run(trpc_queue_layer(kTree), treeWire, session,
                                                                            &keys, &values, &count, nullptr);
  if (r != 0) return r;
  // The arrays go to locl_fill_cache, whose result becomes the call's result; they are not freed
  // here.
  return locl_fill_cache(session, keys, values, count);
}

}  // namespace

int LOCL_openSession(MeltrinServerHandle* conn, int32_t index, const char* locale, const char* encoding,
                     MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_path<MeltrinServerHandle*, int32_t, const char*, const char*, MeltrinSessionHandle*>::run(
      trpc_pool_layer(kOpen), openBlocking, conn, index, locale, encoding, session, ticket);
}

int LOCL_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  // Pool layer; closeBlocking runs the queued close wire, then drops the cache and updates the
  // count.
  return trpc_path<MeltrinSessionHandle*>::run(trpc_pool_layer(kClose), closeBlocking, session, ticket);
}

int LOCL_cacheStrings(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  // Pool layer; cacheBlocking fetches the tree through the queue and fills the cache.
  return trpc_path<MeltrinSessionHandle*>::run(trpc_pool_layer(kCache), cacheBlocking, session, ticket);
}

int LOCL_getStringWithContext(MeltrinSessionHandle* session, const char* context, const char* key, char** text,
                              MeltrinTicket* ticket) {
  return trpc_path<MeltrinSessionHandle*, const char*, const char*, char**>::run(
      trpc_pool_layer(kStringWithContext), stringWithContextBlocking, session, context, key, text, ticket);
}

int LOCL_getLocales(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket) {
  // The name-list shape is shared with DEV_getPrettyDeviceNameList and LOCL_getEncodings.
  return trpc_name_list<kLocales, kLocalisationService>::call(conn, names, count, ticket);
}

int LOCL_getDefaultLocale(MeltrinServerHandle* conn, char** name, MeltrinTicket* ticket) {
  // The single-name shape decodes one allocated name, as LOCL_getDefaultEncoding does.
  return trpc_single_name<kDefaultLocale, kLocalisationService>::call(conn, name, ticket);
}

int LOCL_getEncodings(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket) {
  return trpc_name_list<kEncodings, kLocalisationService>::call(conn, names, count, ticket);
}

int LOCL_getDefaultEncoding(MeltrinServerHandle* conn, char** name, MeltrinTicket* ticket) {
  return trpc_single_name<kDefaultEncoding, kLocalisationService>::call(conn, name, ticket);
}
