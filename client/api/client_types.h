// The client's public records: the ticket of a call, the connection record,
// the session handle, and the client's result codes. Plain records, so that
// callers embed them and the bridge library can be handed them.
#pragma once

#include <cstdint>

struct trpc_call_record;
struct MeltrinServerHandle;

// The caller owns a ticket (the session layer allocates it with
// meltrin_malloc). A ticket that started a call, and every argument the call
// points at, must stay valid until the call has ended; a ticket may start
// its next call only after NB_destroy freed the previous one.
struct MeltrinTicket {
  trpc_call_record* call;       // the call it stands for; stale once freed
  MeltrinServerHandle* server;  // the connection the call runs on; null for a connect
};

// The connection record; the caller owns it, connect fills it and disconnect
// frees what it points at and zeroes it. Nothing else may use a record while
// it is being connected or disconnected.
struct MeltrinServerHandle {
  char* name;                   // host, NUL, then "!!!!" or "hshx" and the extension's address
  char* user;                   // "guest" when none was given
  char* password;               // "" when none was given
  int32_t connection_id;        // the transport's id; -1 when not connected
  int32_t timeout;              // seconds each call may wait for its reply; 0: no limit
  int32_t version;              // negotiated protocol version; 0 when bridged
  int32_t bridge_state;         // 0 direct, 1 bridged, -1 a bridge function failed with -9
  int32_t cancel_refusal;       // set by the bridge library only: NB_cancel refuses
  int32_t encrypt_all;          // every payload item encrypted (below version 12)
  const char* operation;        // name of the operation last started on it
  int32_t local_call;
  int32_t bridge_flag;          // set by the bridge library only: calls go to its functions
  MeltrinServerHandle* self;    // the record's own address while connected
};

// A service session on a connection: its server session id and its
// connection record, both written by the session-opening call.
struct MeltrinSessionHandle {
  int32_t session_id;
  MeltrinServerHandle* connection;
};

// Result codes of the client (besides 0 and the server's own codes).
enum {
  MELTRIN_OK = 0,
  MELTRIN_ERR_FAILED = -1,          // no such ticket; a handle without a connection
  MELTRIN_ERR_NO_MEMORY = -3,       // no memory or no worker; a bridge without the function
  MELTRIN_ERR_REFUSED = -6,         // account refused, connection in use, not ready, cancel refused
  MELTRIN_ERR_NO_HOST = -7,         // no host given or it cannot be resolved
  MELTRIN_ERR_NO_SERVER = -9,       // no valid server; a reply that does not decode
  MELTRIN_ERR_NOT_ALIVE = -10,      // the connection no longer carries calls
  MELTRIN_ERR_BAD_HANDLE = -12,     // a record that is not connected, a session without one
  MELTRIN_ERR_NO_WAIT = -60,
  MELTRIN_ERR_TICKET_BUSY = -61,    // the ticket still stands for a live call
  MELTRIN_ERR_SERVER_99 = -99,
  MELTRIN_ERR_UNSUPPORTED = -100,   // the server or the bridge lacks the operation
  MELTRIN_CALL_RUNNING = -101,      // a ticket's result while its call runs
  MELTRIN_ERR_TIMEOUT = -102,
  MELTRIN_ERR_CANCELLED = -103,
};
