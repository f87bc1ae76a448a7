// Connecting a record: the attempt loop with its retry without version
// negotiation and its fallback to the bridge library, the capability probe
// of the full connection types, and the password check.
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif
#endif

#include "client/api/bridge.h"
#include "client/api/call_queue.h"
#include "client/api/connection.h"
#include "client/api/connection_state.h"
#include "client/api/heap.h"
#include "client/api/tickets.h"
#include "client/api/transport.h"
#include "client/services/acct.h"
#include "client/services/auth.h"
#include "client/services/dev.h"
#include "client/services/dl.h"
#include "client/services/feat.h"
#include "client/services/font.h"
#include "client/services/init.h"
#include "client/services/jobm.h"
#include "client/services/server.h"

namespace {

constexpr char kConnectName[] = "INIT_connectTo(NonStandard)Server";
constexpr char kBridgeConnect[] = "NEW_BRIDGE_INIT_connectToServer";

bool isType(const char* type, const char* known) { return nullok_strcasecmp(type, known) == 0; }
bool isKnownType(const char* type) {
  return type == nullptr || isType(type, "trpc") || isType(type, "fulltrpc") || isType(type, "fulltrpcorrqm") ||
         isType(type, "pgs4");
}
bool isFullType(const char* type) {
  return isType(type, "fulltrpc") || isType(type, "fulltrpcorrqm") || isType(type, "pgs4");
}
bool isPlainTrpc(const char* type) { return isType(type, "trpc") || isType(type, "fulltrpc"); }

// The record's name while connecting: host, NUL, marker and room for the
// extension's address.
char* nameWithMarker(const char* host, const char* marker, meltrin_hshx* extension) {
  size_t n = std::strlen(host) + 1;
  auto* name = static_cast<char*>(meltrin_core_malloc(n + MELTRIN_MARKER + sizeof extension));
  if (name == nullptr) return nullptr;
  std::memcpy(name, host, n);
  std::memcpy(name + n, marker, MELTRIN_MARKER);
  std::memcpy(name + n + MELTRIN_MARKER, &extension, sizeof extension);
  return name;
}

void reset(MeltrinServerHandle* h) {
  h->name = h->user = h->password = nullptr;
  h->connection_id = -1;
  h->timeout = 0;
  h->version = -1;
  h->bridge_state = 0;
  h->cancel_refusal = 0;
  h->encrypt_all = 1;
  h->operation = kConnectName;
  h->local_call = 0;
  h->bridge_flag = 0;
  h->self = h;
}

// After the transport is set up: the record's fields and the call queue.
int adopt(MeltrinServerHandle* h, int id, int version, const char* host, const char* user, const char* password) {
  h->connection_id = id;
  h->version = version;
  h->name = nameWithMarker(host, kMeltrinMarkerUnconnected, nullptr);
  h->user = meltrin_core_strdup(user != nullptr ? user : "guest");
  h->password = meltrin_core_strdup(password != nullptr ? password : "");
  if (version >= 12) h->encrypt_all = 0;
  if (h->name == nullptr || h->user == nullptr || h->password == nullptr) return MELTRIN_ERR_NO_MEMORY;
  return meltrin_init_packager(h);
}

// Undoes a set-up; the record is zero afterwards.
void drop(MeltrinServerHandle* h, MeltrinTicket* ticket) {
  if (trpc_blocking_INIT_disconnectFromServer(h, ticket) != 0 && h->connection_id >= 0) {
    meltrin_uninit_packager(h);
  }
}

// The public code of a failed transport set-up.
int setupFailure(int code) {
  if (code == TRPC_SETUP_UNRESOLVED) return MELTRIN_ERR_NO_HOST;
  if (code == TRPC_SETUP_NO_SOCKET) return MELTRIN_ERR_NO_MEMORY;
  return MELTRIN_ERR_NO_SERVER;
}

using BridgeConnect = int (*)(const char*, const char*, const char*, MeltrinServerHandle*, int32_t, MeltrinTicket*);

// The record's account: a password not given is checked as "".
int checkPassword(MeltrinServerHandle* h) {
  int32_t saved = h->timeout;
  h->timeout = MELTRIN_PASSWORD_TIMEOUT;
  int r = AUTH_verifyPassword(h, h->user, h->password, nullptr);
  h->timeout = saved;
  return r == MELTRIN_ERR_UNSUPPORTED ? MELTRIN_ERR_REFUSED : r;
}

// Whether a probe step's result fails the probe: only -100 and -99 do.
bool refused(int r) { return r == MELTRIN_ERR_UNSUPPORTED || r == MELTRIN_ERR_SERVER_99; }

// Opens a session of a service with the record's account and closes it.
bool probeSession(MeltrinServerHandle* h, int (*open)(MeltrinServerHandle*, MeltrinSessionHandle*, MeltrinTicket*),
                  int (*close)(MeltrinSessionHandle*, MeltrinTicket*)) {
  MeltrinSessionHandle session{};
  int r = open(h, &session, nullptr);
  if (refused(r)) return false;
  return r != 0 || !refused(close(&session, nullptr));
}

bool probeTestSession(MeltrinServerHandle* h) {
  const std::string text = meltrin_probe_text();
  const char* probe = text.c_str();
  MeltrinSessionHandle session{};
  int r = trpc_physical_trpc_blocking_DL_openSession(h, "hold", probe, probe, probe, probe, &session, nullptr);
  if (refused(r)) return false;
  return r != 0 || !refused(DL_cancel(&session, nullptr));
}

bool probeServerInfo(MeltrinServerHandle* h) {
  MeltrinServerInfo* info = nullptr;
  int r = SERVER_getInfo(h, &info, nullptr);
  SERVER_freeInfo(nullptr, info, nullptr);
  return r == 0;
}

// Device 0 must not be the one model and version the full client cannot serve.
bool probeDevice(MeltrinServerHandle* h) {
  MeltrinDeviceInfo* device = nullptr;
  int r = DEV_getInfo(h, 0, &device, nullptr);
  bool ok = r == 0;
  if (ok && device != nullptr && device->model != nullptr && std::strncmp(device->model, "pvoh", 4) == 0 &&
      device->version != nullptr && std::strcmp(device->version, "2000") == 0) {
    ok = false;
  }
  DEV_freeInfo(h, device, nullptr);
  return ok;
}

bool probeFeatures(MeltrinServerHandle* h, const char* type) {
  char** keys = nullptr;
  char** values = nullptr;
  int32_t count = 0;
  if (FEAT_getFeatureList(h, &keys, &values, &count, nullptr) != 0) return false;
  // Only the exact lower-case type asks for the code base.
  bool ok = type == nullptr || std::strcmp(type, "pgs4") != 0;
  for (int32_t i = 0; i < count; ++i) {
    if (keys != nullptr && values != nullptr && keys[i] != nullptr && values[i] != nullptr &&
        std::strcmp(keys[i], "ZELT_CODEBASE") == 0 && std::strcmp(values[i], "yes") == 0) {
      ok = true;
    }
    if (keys != nullptr) meltrin_core_free(keys[i]);
    if (values != nullptr) meltrin_core_free(values[i]);
  }
  meltrin_core_free(keys);
  meltrin_core_free(values);
  return ok;
}

// The steps of a connect, kept together across the attempts.
struct Attempt {
  const char* host;
  const char* user;
  const char* password;
  const char* type;
  int32_t port;
  int32_t version;
  int32_t timeout;
  MeltrinServerHandle* h;
  MeltrinTicket* ticket;
  char bridgeHost[TRPC_HOST_TEXT + 16];
  bool direct = true;    // the direct set-up is still to be tried
  bool bridged = false;

  // One direct set-up, probed as the type asks: 0 or a public code.
  int setUpDirect(bool* notReady, bool* retryWithoutVersion) {
    reset(h);  // a dropped attempt left it zero
    if (!isKnownType(type)) {
      direct = false;
      return MELTRIN_ERR_NO_SERVER;
    }
    int negotiated = version;
    int id = meltrin_trpc_io_initialize(host, port, &negotiated, timeout);
    if (id < 0) {
      *retryWithoutVersion = id == TRPC_SETUP_NO_VERSION;
      return setupFailure(id);
    }
    if (int r = adopt(h, id, negotiated, host, user, password); r != 0) {
      drop(h, ticket);
      return r;
    }
    if (isFullType(type)) {
      int nr = 0;
      int r = test_full_trpc_support(h, type, &nr);
      *notReady = nr != 0;
      if (r != 0) {
        drop(h, ticket);
        return MELTRIN_ERR_NO_SERVER;
      }
    } else if (version < 0 && negotiated < 11 && !isPlainTrpc(type)) {
      drop(h, ticket);
      direct = false;
      return MELTRIN_ERR_NO_SERVER;
    }
    return 0;
  }

  // The bridge library's connect: 0 or its code (-9 without one).
  int setUpBridged() {
    auto connect = reinterpret_cast<BridgeConnect>(meltrin_new_bridge_lookup(kBridgeConnect));
    if (connect == nullptr) return MELTRIN_ERR_NO_SERVER;
    trpc_meltrin_global_init(0);
    reset(h);
    int r = connect(bridgeHost, user, password, h, timeout, ticket);
    if (r != 0) return r;
    h->bridge_state = 1;
    h->version = 0;
    h->self = h;
    if (meltrin_init_packager(h) != 0) {
      drop(h, ticket);
      return MELTRIN_ERR_NO_MEMORY;
    }
    bridged = true;
    return 0;
  }

  int run() {
    for (;;) {
      bool notReady = false;
      bool retryWithoutVersion = false;
      int r = setUpDirect(&notReady, &retryWithoutVersion);
      if (r == 0) return 0;
      // A cancel of the connect stops its set-up and probe: no more attempts.
      if (nb_cancel_requested(nb_current_ticket())) return MELTRIN_ERR_CANCELLED;
      if (retryWithoutVersion) {
        version = 0;
        continue;
      }
      if (isPlainTrpc(type) || r != MELTRIN_ERR_NO_SERVER || notReady) return r;
      r = setUpBridged();
      if (r != 0 || !direct) return r;
      // The direct way was refused only by the probe or the set-up: drop
      // the bridged connection and try once more, bridge included.
      drop(h, ticket);
      bridged = false;
      direct = false;
    }
  }
};

}  // namespace

int trpc_blocking_INIT_connectToNonStandardServer(const char* host, const char* user, const char* password,
                                                  const char* type, int32_t port, int32_t version, int32_t timeout,
                                                  MeltrinServerHandle* h, MeltrinTicket* ticket) {
  if (h == nullptr) return MELTRIN_ERR_BAD_HANDLE;  // no record to fill
  Attempt a{host, user, password, type, port, version, timeout, h, ticket, {}};
  if (host != nullptr) {
    if (port != -1) {
      std::snprintf(a.bridgeHost, sizeof a.bridgeHost, "%s:%d", host, port);
    } else {
      std::snprintf(a.bridgeHost, sizeof a.bridgeHost, "%s", host);
    }
  }
  reset(h);
  if (host == nullptr) return MELTRIN_ERR_NO_HOST;
  if (a.version <= 0) a.version = -1;
  if (a.port < 0) a.port = meltrin_default_port();
  int r = a.run();
  if (r != 0) return r;
  if (!a.bridged && user != nullptr && user[0] != '\0') {
    r = checkPassword(h);
    if (r != 0) {
      drop(h, ticket);
      return r;
    }
  }
  auto* extension = static_cast<meltrin_hshx*>(meltrin_core_malloc(sizeof(meltrin_hshx)));
#if defined(SANITIZER_LSAN_INTERFACE_H)
  // Its address is kept unaligned after the name's marker, where the leak
  // checker does not look: a connection still open at exit (a worker let
  // go) is not a leak. A record truly lost still shows as its name.
  if (extension != nullptr) __lsan_ignore_object(extension);
#endif
  char* name = extension != nullptr ? nameWithMarker(host, kMeltrinMarkerConnected, extension) : nullptr;
  if (name == nullptr) {
    meltrin_core_free(extension);
    drop(h, ticket);
    return MELTRIN_ERR_NO_MEMORY;
  }
  extension->type = meltrin_core_strdup(type);
  meltrin_core_free(h->name);
  h->name = name;
  return 0;
}

int test_full_trpc_support(MeltrinServerHandle* h, const char* type, int* not_ready) {
  *not_ready = 0;
  if (h->version >= 11) {
    int r = INIT_serverIsReady(h, nullptr);
    if (r == MELTRIN_ERR_REFUSED) *not_ready = 1;
    if (r != 0) return 1;
  }
  bool ok = probeSession(h, JOBM_openSession, JOBM_closeSession) &&
            probeSession(h, ACCT_openSession, ACCT_closeSession) &&
            probeSession(h, FONT_openSession, FONT_closeSession) && probeTestSession(h) && probeServerInfo(h) &&
            probeDevice(h) && probeFeatures(h, type);
  return ok ? 0 : 1;
}
