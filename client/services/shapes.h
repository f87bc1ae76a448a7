// The families that several services share, written once: session
// openings with the connection's account, session closings, lists of names
// and single names. A service instantiates one with its operation's name
// and its service version; the layers are those of client/api/call_path.h.
#pragma once

#include "client/api/call_path.h"
#include "client/api/client_types.h"
#include "client/api/wire_call.h"

// The reply of a session opening: the record goes into the session handle
// once the exchange succeeded, whatever the server then answers; the
// server's session id follows the result.
int trpc_session_opened(trpc_wire_call& call, MeltrinServerHandle* record, MeltrinSessionHandle* session);

// Two-hop session opening (connection, out session) that sends the
// record's user and password: request "%O%0#s%0#s" (session marker,
// password, user), reply "%n%0n".
template <const char* Name, trpc_service Service>
struct trpc_account_opening {
  static int call(MeltrinServerHandle* record, MeltrinSessionHandle* session, MeltrinTicket* ticket) {
    return trpc_path<MeltrinServerHandle*, MeltrinSessionHandle*>::run(trpc_pool_layer(Name), blocking, record,
                                                                      session, ticket);
  }

 private:
  static int blocking(MeltrinServerHandle* record, MeltrinSessionHandle* session, MeltrinTicket*) {
    return physical(record, record->user, record->password, session, nullptr);
  }
  static int physical(MeltrinServerHandle* record, const char* user, const char* password,
                      MeltrinSessionHandle* session, MeltrinTicket* ticket) {
    return trpc_path<MeltrinServerHandle*, const char*, const char*, MeltrinSessionHandle*>::run(
        trpc_queue_layer(Name), wire, record, user, password, session, ticket);
  }
  static int wire(MeltrinServerHandle* record, const char* user, const char* password, MeltrinSessionHandle* session,
                  MeltrinTicket* ticket) {
    trpc_wire_call w(record, Name, Service, ticket);
    if (int r = w.request("%O%0#s%0#s", trpc_wants(session), password, user); r != 0) return r;
    if (int r = w.exchange(); r != 0) return r;
    return trpc_session_opened(w, record, session);
  }
};

// One-hop session closing (session): request "%n" (session id), reply "%n".
template <const char* Name, trpc_service Service>
struct trpc_session_closing {
  static int call(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
    return trpc_path<MeltrinSessionHandle*>::run(trpc_queue_layer(Name), wire, session, ticket);
  }
  static int wire(MeltrinSessionHandle* session, MeltrinTicket* ticket) {
    trpc_wire_call w(session->connection, Name, Service, ticket);
    if (int r = w.request("%n", session->session_id); r != 0) return r;
    if (int r = w.exchange(); r != 0) return r;
    return w.reply("%n");
  }
};

// One-hop list of names (connection, out names, out count): request "%O%O"
// (count marker, names marker), reply "%n%0n%0@08*s" (the array and its
// texts allocated, sized by the count).
template <const char* Name, trpc_service Service>
struct trpc_name_list {
  static int call(MeltrinServerHandle* record, char*** names, int32_t* count, MeltrinTicket* ticket) {
    return trpc_path<MeltrinServerHandle*, char***, int32_t*>::run(trpc_queue_layer(Name), wire, record, names, count,
                                                                   ticket);
  }

 private:
  static int wire(MeltrinServerHandle* record, char*** names, int32_t* count, MeltrinTicket* ticket) {
    trpc_wire_call w(record, Name, Service, ticket);
    if (int r = w.request("%O%O", trpc_wants(count), trpc_wants(names)); r != 0) return r;
    if (int r = w.exchange(); r != 0) return r;
    int32_t ignored = 0;
    int32_t* n = count != nullptr ? count : &ignored;
    return w.reply("%n%0n%0@08*s", n, names, 1, n);
  }
};

// One-hop single name (connection, out name): request "%O", reply "%n%08s".
template <const char* Name, trpc_service Service>
struct trpc_single_name {
  static int call(MeltrinServerHandle* record, char** name, MeltrinTicket* ticket) {
    return trpc_path<MeltrinServerHandle*, char**>::run(trpc_queue_layer(Name), wire, record, name, ticket);
  }

 private:
  static int wire(MeltrinServerHandle* record, char** name, MeltrinTicket* ticket) {
    trpc_wire_call w(record, Name, Service, ticket);
    if (int r = w.request("%O", trpc_wants(name)); r != 0) return r;
    if (int r = w.exchange(); r != 0) return r;
    return w.reply("%n%08s", name);
  }
};
