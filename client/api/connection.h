// Connection records: connecting (with its attempts, fallbacks, capability
// probe and password check), disconnecting, and the extension a connected
// record reaches through its name. The public INIT_ operations run these
// bodies on a pool worker, or on a caller's thread that waits for them
// (client/services/init.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/api/client_types.h"

// The connection extension of a connected record, reached from the "hshx"
// marker after the host text in its name.
struct meltrin_hshx {
  char* type;      // copy of the connection type, or null
  int32_t in_use;  // live calls whose ticket names this connection; guarded by the ticket lock
  intptr_t spare;
};

inline constexpr char kMeltrinMarkerConnected[] = "hshx";
inline constexpr char kMeltrinMarkerUnconnected[] = "!!!!";
enum { MELTRIN_MARKER = 4, MELTRIN_DEFAULT_PORT = 8021, MELTRIN_PASSWORD_TIMEOUT = 64 };

// The extension of a connected record, or null (no record, no name, no
// "hshx" marker).
meltrin_hshx* meltrin_get_hshx(const MeltrinServerHandle* handle);

// Case-blind equality of two texts, either of which may be null: 0 equal.
int nullok_strcasecmp(const char* a, const char* b);

// The bodies of the connection operations (on a pool worker or the waiting
// caller's thread).
int trpc_blocking_INIT_connectToNonStandardServer(const char* host, const char* user, const char* password,
                                                  const char* type, int32_t port, int32_t version, int32_t timeout,
                                                  MeltrinServerHandle* handle, MeltrinTicket* ticket);
int trpc_blocking_INIT_disconnectFromServer(MeltrinServerHandle* handle, MeltrinTicket* ticket);

// 0 when the server supports the full client; sets *not_ready when it said
// its services are not ready.
int test_full_trpc_support(MeltrinServerHandle* handle, const char* type, int* not_ready);

// The text the capability probe sends in the test session's four text slots
// (two of them are the user and password slots). A setting of the client:
// default "wopxunda"; null restores the default. Set before connecting.
// The text is handed out as a copy: a setting made while another thread
// connects never changes the text under it.
void meltrin_set_probe_text(const char* text);
std::string meltrin_probe_text();

// The port a connect uses when its caller gives none (a port below 0): the
// port set here when one is (above 0), else the "port" of meltrin.conf as
// the file reads at the connect, else 8021. 0 or below goes back to the
// file's. Any thread.
void meltrin_set_default_port(int32_t port);
int32_t meltrin_default_port();

// The account of the session layer's last connect attempt, as meltrin.conf
// reads now: "fallback user" ("admin" unless set) and "fallback password"
// (empty unless set). Any thread.
void meltrin_fallback_account(std::string* user, std::string* password);

// The client's allocator of every result: a zero-filled block, and its free
// (null ignored). Any thread.
void* meltrin_malloc(size_t size);
void meltrin_free(void* block);
