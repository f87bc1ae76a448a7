/*
 * Wraps the colour-settings operations as single exchanges, each run through trpc_path on a queue
 * layer named after the operation. openWire's reply goes to trpc_session_opened, which fills the
 * session record; every later call sends that record's session_id on its connection. Close and
 * setNextKey share the closing shape. The default and next value readers share ValueOfCurrentKey,
 * which differs only by operation name.
 */
#include "client/services/cldf.h"

#include <cstring>

#include "client/services/shapes.h"

namespace {

// Service pair for every operation here; the colour-profile service uses the same {1, 0} pair.
constexpr trpc_service kColourSettingsService{1, 0};
constexpr char kOpen[] = "CLDF_openSession";
constexpr char kClose[] = "CLDF_closeSession";
constexpr char kNextKey[] = "CLDF_setNextKey";
constexpr char kCurrentKey[] = "CLDF_getCurrentKey";
constexpr char kDefaultValue[] = "CLDF_getDefaultValue";
constexpr char kNextValue[] = "CLDF_getNextValue";

int openWire(MeltrinServerHandle* conn, const char* device, const char* text1, const char* text2, const char* text3,
             const char* text4, uint8_t mode, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  trpc_wire_call w(conn, kOpen, kColourSettingsService, ticket);
  // The session marker comes first, then the mode, then the texts in reverse of the parameter
  // order, with device last.
  if (int r = w.request("%O%i%0s%0s%0s%0s%0s", trpc_wants(session), mode, text4, text3, text2, text1, device);
      r != 0) {
    return r;
  }
  if (int r = w.exchange(); r != 0) return r;
  return trpc_session_opened(w, conn, session);
}

// The key is decoded into a block of its own, so that no key can run past
// the caller's buffer.
int currentKeyWire(MeltrinSessionHandle* session, char* key, MeltrinTicket* ticket) {
  trpc_wire_call w(session->connection, kCurrentKey, kColourSettingsService, ticket);
  if (int r = w.request("%O%n", trpc_wants(key), session->session_id); r != 0) return r;
  if (int r = w.exchange(); r != 0) return r;
  char* text = nullptr;
  int r = w.reply("%n%08s", &text);
  if (key != nullptr && text != nullptr) {
    // strnlen caps the copy at kCldfKeySize - 1 = 255 bytes, so key[255] always has room for the
    // NUL; a 300-byte key keeps its first 255 bytes.
    size_t length = strnlen(text, kCldfKeySize - 1);
    std::memcpy(key, text, length);
    key[length] = '\0';
  }
  // The decoded block is released after the copy, and also when key is null; r is returned as the
  // reply gave it.
  meltrin_core_free(text);
  return r;
}

// One-hop text of the current key (session, out value): request "%O%n",
// reply "%n%08s".
template <const char* Name>
struct ValueOfCurrentKey {
  static int call(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket) {
    return trpc_path<MeltrinSessionHandle*, char**>::run(trpc_queue_layer(Name), wire, session, value, ticket);
  }
  // One value pointer serves both as the request's marker and as the reply's decode target.
  static int wire(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket) {
    trpc_wire_call w(session->connection, Name, kColourSettingsService, ticket);
    if (int r = w.request("%O%n", trpc_wants(value), session->session_id); r != 0) return r;
    if (int r = w.exchange(); r != 0) return r;
    return w.reply("%n%08s", value);
  }
};

}  // namespace

int CLDF_openSession(MeltrinServerHandle* conn, const char* device, const char* text1, const char* text2,
                     const char* text3, const char* text4, uint8_t mode, MeltrinSessionHandle* session,
                     MeltrinTicket* ticket) {
  // The ticket is passed to run after the typed arguments and is not part of the path's parameter
  // list.
  return trpc_path<MeltrinServerHandle*, const char*, const char*, const char*, const char*, const char*, uint8_t,
                   MeltrinSessionHandle*>::run(trpc_queue_layer(kOpen), openWire, conn, device, text1, text2, text3,
                                               text4, mode, session, ticket);
}

int CLDF_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kClose, kColourSettingsService>::call(session, ticket);
}

// The same shape as a closing: the session id alone, the result alone.
int CLDF_setNextKey(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
  return trpc_session_closing<kNextKey, kColourSettingsService>::call(session, ticket);
}

int CLDF_getCurrentKey(MeltrinSessionHandle* session, char* key, MeltrinTicket* ticket) {
  return trpc_path<MeltrinSessionHandle*, char*>::run(trpc_queue_layer(kCurrentKey), currentKeyWire, session, key,
                                                      ticket);
}

int CLDF_getDefaultValue(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket) {
  return ValueOfCurrentKey<kDefaultValue>::call(session, value, ticket);
}

int CLDF_getNextValue(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket) {
  return ValueOfCurrentKey<kNextValue>::call(session, value, ticket);
}
