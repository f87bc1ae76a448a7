// The client's byte level: connection set-up (banner, key agreement,
// version negotiation, keystreams, pipe handshake), one framed exchange per
// call with progress and cancel, the keepalive, and the public codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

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
  TRPC_SETUP_FAILED = -1,       // refused, timed out, or a handshake failed
  TRPC_SETUP_UNRESOLVED = -2,
  TRPC_SETUP_NO_BANNER = -3,
  TRPC_SETUP_NO_SOCKET = -4,
  TRPC_SETUP_NO_VERSION = -28,  // the server did not answer the version request
};

// Connects and sets up a connection: the id (>= 0) or a set-up result. A
// requested version below 0 means 12; the negotiated one is stored back.
// connect_timeout in seconds (24 when 0 or less) bounds the connect, the
// banner and the version request. Any thread may call it.
int meltrin_trpc_io_initialize(const char* host, int port, int* version, int connect_timeout);
// Closes the socket and frees the connection state. No call may be running on it.
void meltrin_trpc_io_disconnect(int id);

// One exchange: sends the header and payload, reads progress messages until
// the final reply. Returns the reply payload's length (the payload, or null
// for 0, is stored through *reply and freed by the caller with
// meltrin_core_free), a negative code the server sent, or an internal code.
// timeout in seconds (0 or less: no limit). Exchanges of one connection are
// serialised by its call lock. After a framing failure (-90 to -97) the
// connection is no longer alive.
int trpc_call(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
              uint8_t** reply, int version, int major, int minor, int timeout, int flag, MeltrinTicket* ticket);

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
// Reads until length bytes arrived or timeout_ms (< 0: none) ran out:
// the bytes read (fewer after the deadline or on a closed socket), -1 on a
// read error or when the peer closed, TRPC_CANCELLED when the ticket was
// cancelled below version 4 (from 4 the cancel marker is written instead).
ssize_t meltrin_sure_read(trpc_connection_state* state, void* buffer, size_t length, int timeout_ms,
                          trpc_protection protection, MeltrinTicket* ticket);

// The key agreement, right after the banner; reseeds both scramblers.
// 0, or -1 when the server's numbers are missing or out of range.
int meltrin_trpc_diffie_hellman_handshake(trpc_connection_state* state);

// Public result code of an internal code (non-negative codes pass unchanged).
int meltrin_client_trpc_map_return_codes(int code);

// Process-wide set-up: broken-pipe handling, numeric locale, the global and
// keepalive locks on the first run; the keepalive thread when version > 2
// (started once). 0, or 1 on a failure.
int trpc_meltrin_global_init(int version);
