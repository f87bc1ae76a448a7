// The client's byte level: connection set-up (banner, key agreement,
// version negotiation, keystreams, pipe handshake), one framed exchange per
// call with progress and cancel, the keepalive, and the public codes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

struct MeltrinTicket;
struct meltrin_fish;
struct trpc_connection_state;

// Internal codes of the transport (meltrin_client_trpc_map_return_codes
// gives their public faces).
enum {
  TRPC_NO_REPLY_HEADER = -90,   // no complete reply header in time (cancel marker written)
  TRPC_SHORT_PAYLOAD = -91,
  TRPC_NO_PAYLOAD_MEMORY = -92, // or a payload above 16 MiB
  TRPC_BAD_LENGTH = -93,
  TRPC_LONG_LENGTH = -94,
  TRPC_UNREADABLE_LENGTH = -95,
  TRPC_BAD_REPLY_HEADER = -96,
  TRPC_READ_ERROR = -97,
  TRPC_NEGATIVE_ID = -98,
  TRPC_CANCELLED = -1027,
  TRPC_NOT_ALIVE = -1030,
  TRPC_NO_WAIT = -1035,
};

// Set-up results of meltrin_trpc_io_initialize besides a connection id.
enum {
  TRPC_SETUP_FAILED = -1,       // refused, timed out, a handshake failed, or cancelled
  TRPC_SETUP_UNRESOLVED = -2,
  TRPC_SETUP_NO_BANNER = -3,
  TRPC_SETUP_NO_SOCKET = -4,
  TRPC_SETUP_NO_VERSION = -28,  // the server did not answer the version request
};

// Connects and sets up a connection: the id (>= 0) or a set-up result. A
// requested version below 0 means 12; the negotiated one is stored back.
// connect_timeout in seconds (24 when 0 or less) bounds the connect, the
// banner and the version request. Any thread may call it; on a client
// thread it stops early when the ticket of the call it runs for (a
// connect's) is cancelled.
int meltrin_trpc_io_initialize(const char* host, int port, int* version, int connect_timeout);
// Closes the socket and frees the connection state. No call may be running on it.
void meltrin_trpc_io_disconnect(int id);

// One exchange: sends the header and payload, reads progress messages until
// the final reply. Returns the reply payload's length (the payload, or null
// for 0, is stored through *reply and freed by the caller with
// meltrin_core_free), a negative code the server sent, or an internal code.
// timeout in seconds (0 or less: no limit). Exchanges of one connection are
// serialised by its call lock. After a failure the reader finds itself (-90
// to -97, or a cancel that lost the framing, see NB_cancel) the connection
// is no longer alive; a code the server sends as its reply never ends it.
int trpc_call(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
              uint8_t** reply, int version, int major, int minor, int timeout, int flag, MeltrinTicket* ticket);

// The state an exchange on id runs on (made for an id that has none), or
// null for a negative id or without memory.
trpc_connection_state* trpc_exchange_state(int id);
// trpc_call on a state whose call lock the caller holds (null: -98, after
// the cancel check), with the time-out in milliseconds (< 0: no limit). A
// wire call takes the lock before it reads the outgoing keystream's
// position and encodes its request, so that no keepalive or other exchange
// comes between (at versions 5 to 9 the keepalive advances that keystream).
int trpc_call_locked(trpc_connection_state* state, const char* operation, const uint8_t* payload,
                     int payload_length, int64_t position, uint8_t** reply, int version, int major, int minor,
                     int timeout_ms, int flag, MeltrinTicket* ticket);

// Whether the ticket's call was cancelled before its request went out
// (looked at once: nb_check_canceled_oneshot). A cancelled call sends
// nothing and ends with TRPC_CANCELLED.
bool trpc_exchange_cancelled(MeltrinTicket* ticket);
// The place of a request's payload of n bytes in the connection's request
// buffer, with room for its header before it, or null without memory. The
// caller holds the call lock from here to the end of the exchange.
uint8_t* trpc_request_room(trpc_connection_state* state, const char* operation, size_t payload_length);
// trpc_call_locked of the request whose payload waits in its room, without
// the cancel check: the caller made it before encoding the payload, since
// from version 10 encoding advances the outgoing item keystream, which a
// request that is not sent would leave out of step with the server. A
// cancel that comes after that check is seen while the reply is awaited.
// The reply payload, when there is one, is left in the connection's reply
// buffer (*reply), valid while the call lock is held.
int trpc_exchange_locked(trpc_connection_state* state, const char* operation, int payload_length, int64_t position,
                         const uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag,
                         MeltrinTicket* ticket);

// Stops a connection from carrying further calls (they fail with -1030):
// after a reply that does not decode, its item keystreams are out of step.
void meltrin_mark_not_alive(int id);

// The connection's incoming and outgoing item keystreams, or null.
meltrin_fish* meltrin_get_fish_state_in(int id);
meltrin_fish* meltrin_get_fish_state_out(int id);

// How bytes are protected: a keystream, else a scrambler, else clear.
struct trpc_protection {
  uint32_t* scrambler;
  meltrin_fish* keystream;
};
enum trpc_data_kind { TRPC_DATA_HEADER, TRPC_DATA_PAYLOAD };
// Protection of bytes written (header-like or payload) and read at a version.
trpc_protection trpc_write_protection(trpc_connection_state* state, int version, trpc_data_kind kind);
trpc_protection trpc_read_protection(trpc_connection_state* state, int version);

// Protects a copy of the bytes and sends them all: 0, or -1 on a send error.
int meltrin_sure_write(trpc_connection_state* state, const void* bytes, size_t length, trpc_protection protection);

// A call's watch over its ticket's cancel request while it waits for the
// server, across the reads of one exchange (or of a connection's set-up).
// Once the request is seen the call ends by the deadline, whatever the
// server sends meanwhile; below version 4 at once. From version 4 the cancel
// marker goes out at the next wait for a message's header (inside a
// message it would fall into the server's next request).
struct trpc_cancel_watch {
  explicit trpc_cancel_watch(MeltrinTicket* t) : ticket(t) {}
  MeltrinTicket* ticket;  // null: nothing to watch
  bool seen = false;
  bool marker_due = false;
  std::chrono::steady_clock::time_point deadline{};  // when seen
};
// Where a read stands in the server's messages.
enum trpc_read_place { TRPC_READ_BETWEEN_MESSAGES, TRPC_READ_INSIDE_MESSAGE };

// Reads until length bytes arrived or timeout_ms (< 0: none) ran out:
// the bytes read (fewer after the deadline or on a closed socket), -1 on a
// read error or when the peer closed, TRPC_CANCELLED when the watched
// ticket was cancelled below version 4 or its deadline passed (from 4 the
// cancel marker is written, see trpc_cancel_watch). With a ticket the wait
// goes in slices of the cancel poll.
ssize_t meltrin_sure_read(trpc_connection_state* state, void* buffer, size_t length, int timeout_ms,
                          trpc_protection protection, trpc_cancel_watch* watch = nullptr,
                          trpc_read_place place = TRPC_READ_BETWEEN_MESSAGES);

// The key agreement, right after the banner; reseeds both scramblers.
// 0, or -1 when the server's numbers are missing or out of range, or the
// watched ticket was cancelled.
int meltrin_trpc_diffie_hellman_handshake(trpc_connection_state* state, trpc_cancel_watch* watch = nullptr);

// Public result code of an internal code (non-negative codes pass unchanged).
int meltrin_client_trpc_map_return_codes(int code);

// Process-wide set-up: broken-pipe handling, numeric locale, the global and
// keepalive locks on the first run; the keepalive thread when version > 2
// (started once). 0, or 1 on a failure.
int trpc_meltrin_global_init(int version);
