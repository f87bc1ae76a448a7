// Setting up a connection: socket, resolution, connect, banner, key
// agreement, version negotiation, keystreams, pipe handshake.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/mutex.h"
#include "client/api/ticket_hooks.h"
#include "client/api/tickets.h"
#include "client/api/timing.h"
#include "client/api/transport.h"
#include "client/api/transport_internal.h"
#include "client/api/wire_frames.h"

namespace {

using Clock = std::chrono::steady_clock;

// Makes the socket ready for small framed exchanges: address reuse, 128000-byte send and receive
// buffers, and TCP_NODELAY so a short request is not held back. The read-back sizes are only
// checked for success and then dropped. It returns false at the first failing call, and the caller
// then closes the descriptor.
bool configureSocket(int fd) {
  int one = 1;
  int buffer = 128000;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) return false;
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) != 0) return false;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0) return false;
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) return false;
  int actual = 0;
  socklen_t len = sizeof actual;
  return getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &actual, &len) == 0 &&
         getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &actual, &len) == 0;
}

// The four bytes are in network order, so b[0] is the first number of the dotted text.
void formatAddress(const uint8_t b[4], char* out) {
  std::snprintf(out, TRPC_ADDRESS_TEXT, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

// The dotted address of host: as given, else the first IPv4 address of the
// name, else four numbers read from the text.
bool resolve(const char* host, char* address, in_addr* out) {
  // A null, empty or over-long host fails before any lookup is made.
  if (host == nullptr || host[0] == '\0' || std::strlen(host) >= TRPC_HOST_TEXT) return false;
  in_addr a{};
  if (inet_pton(AF_INET, host, &a) == 1) {
    formatAddress(reinterpret_cast<const uint8_t*>(&a.s_addr), address);
  } else {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
      const auto* sin = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
      formatAddress(reinterpret_cast<const uint8_t*>(&sin->sin_addr.s_addr), address);
      freeaddrinfo(found);
    } else {
      if (found != nullptr) freeaddrinfo(found);
      int b0, b1, b2, b3;
      if (std::sscanf(host, "%d.%d.%d.%d", &b0, &b1, &b2, &b3) != 4) return false;
      std::snprintf(address, TRPC_ADDRESS_TEXT, "%d.%d.%d.%d", b0, b1, b2, b3);
    }
  }
  // The binary address is parsed back from the dotted text, so out and address always describe the
  // same host.
  return inet_pton(AF_INET, address, out) == 1;
}

// Waits until the socket is writable, the time is up or the watched ticket
// is cancelled: the poll's result, 0 when no time is left or cancelled.
int awaitWritable(int fd, Clock::time_point deadline, trpc_cancel_watch* watch) {
  // With a ticket the poll runs in cancel-poll slices, checking for a cancel before each one: 120
  // ms left at 50 ms gives polls of 50, 50 and 20. Without a ticket a single poll covers the whole
  // time. EINTR and empty slices go round again.
  const int slice = trpc_timing_get().cancel_poll_ms;
  for (;;) {
    if (trpc_ticket_canceled_oneshot(watch->ticket)) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    int wait = watch->ticket != nullptr && left > slice ? slice : static_cast<int>(left);
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, wait);
    if (r != 0 && !(r < 0 && errno == EINTR)) return r;
  }
}

// The connect is made non-blocking so its wait can be bounded and cancelled. A connect that
// completes at once skips the wait. After the socket becomes writable, SO_ERROR tells whether the
// connect succeeded. The original flags are then restored.
bool connectWithin(int fd, in_addr address, int port, int timeoutMs, trpc_cancel_watch* watch) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr = address;
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) return false;
    if (awaitWritable(fd, Clock::now() + std::chrono::milliseconds(timeoutMs), watch) <= 0) return false;
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return false;
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

// Reads the banner one byte at a time against the matcher: a positive result means the banner is
// complete, a negative one means it does not match, and 0 means read another byte. The deadline is
// shared with the connect, since both start from the same start time. Bytes are read with the
// protection of version -1, because no key exists yet.
int readBanner(trpc_connection_state* s, Clock::time_point deadline, trpc_cancel_watch* watch) {
  trpc_banner_matcher matcher;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    char c;
    // When no time is left the read gets 0, not a negative time-out, which would mean no limit.
    if (meltrin_sure_read(s, &c, 1, left > 0 ? static_cast<int>(left) : 0, trpc_read_protection(s, -1), watch) != 1) {
      return TRPC_SETUP_FAILED;
    }
    int r = matcher.feed(c);
    if (r > 0) return 0;
    if (r < 0) return TRPC_SETUP_NO_BANNER;
  }
}

// Covers -91 to -98 and three more codes; -90 is not listed because negotiate turns it into
// TRPC_SETUP_NO_VERSION first.
bool isTransportFailure(int code) {
  return (code <= TRPC_SHORT_PAYLOAD && code >= TRPC_NEGATIVE_ID) || code == TRPC_CANCELLED ||
         code == TRPC_NOT_ALIVE || code == TRPC_NO_WAIT;
}

// The negotiated version, or a set-up result.
int negotiate(int id, int requested, int timeoutMs, MeltrinTicket* ticket) {
  char operation[64];
  std::snprintf(operation, sizeof operation, kTrpcVersionOperation, requested);
  uint8_t* reply = nullptr;
  // The request goes at wire version 1 with no payload, through the connection's own call lock,
  // and waits a full timeoutMs of its own.
  int r = trpc_call_ms(id, operation, nullptr, 0, 0, &reply, 1, 0, 0, timeoutMs, 0, ticket);
  meltrin_core_free(reply);
  if (r == TRPC_NO_REPLY_HEADER) return TRPC_SETUP_NO_VERSION;
  // The server answers with a code from base-12 to base-1; for example r = base-5 gives version 5.
  // Any other reply that is not a transport failure settles on version 1.
  if (r <= kTrpcVersionAnswerBase - 1 && r >= kTrpcVersionAnswerBase - 12) return kTrpcVersionAnswerBase - r;
  if (isTransportFailure(r)) return TRPC_SETUP_FAILED;
  return 1;
}

int pipeHandshake(trpc_connection_state* s, int version, int timeoutMs, trpc_cancel_watch* watch) {
  char greeting[kTrpcPipeGreetingLength];
  // The fixed-length greeting is read with the protection of the negotiated version; a short read
  // or any differing byte fails the set-up.
  ssize_t n = meltrin_sure_read(s, greeting, sizeof greeting, timeoutMs, trpc_read_protection(s, version), watch);
  if (n != static_cast<ssize_t>(sizeof greeting) || std::memcmp(greeting, kTrpcPipeGreeting, sizeof greeting) != 0) {
    return TRPC_SETUP_FAILED;
  }
  return 0;
}

// Frees a half-made connection unless released.
class SetupGuard {
 public:
  // Every early return from meltrin_trpc_io_initialize after the state exists frees it; release is
  // called only on success.
  explicit SetupGuard(trpc_connection_state* s) : state_(s) {}
  ~SetupGuard() { meltrin_free_connection_state(state_); }
  void release() { state_ = nullptr; }

 private:
  trpc_connection_state* state_;
};

// Steps from the banner to the pipe handshake: the version, or a result.
int establish(trpc_connection_state* s, int requested, Clock::time_point start, int connectMs,
              trpc_cancel_watch* watch) {
  const trpc_timing timing = trpc_timing_get();
  // The order matters: the key agreement reseeds the scramblers, the keystreams from version 5 are
  // seeded from them, and the header keystream from version 10 is seeded from the incoming
  // scrambler. A requested version of 0 skips negotiation and leaves version 0, with no keystreams
  // and no pipe handshake.
  if (int r = readBanner(s, start + std::chrono::milliseconds(connectMs), watch); r != 0) return r;
  if (meltrin_trpc_diffie_hellman_handshake(s, watch) != 0) return TRPC_SETUP_FAILED;
  int version = 0;
  if (requested > 0) {
    version = negotiate(s->id, requested, connectMs, watch->ticket);
    if (version < 0) return version;
  }
  if (version >= 5 && (meltrin_client_fish_init(&s->fish_in, s->scrambler_in) != 0 ||
                       meltrin_client_fish_init(&s->fish_out, s->scrambler_out) != 0)) {
    return TRPC_SETUP_FAILED;
  }
  if (version >= 6 && pipeHandshake(s, version, timing.pipe_handshake_ms, watch) != 0) return TRPC_SETUP_FAILED;
  if (version >= 10 && meltrin_client_fish_init(&s->fish_header, s->scrambler_in) != 0) return TRPC_SETUP_FAILED;
  return version;
}

}  // namespace

int meltrin_trpc_io_initialize(const char* host, int port, int* version, int connect_timeout) {
  const trpc_timing timing = trpc_timing_get();
  // Only a negative request becomes 12; 0 stays 0 and means no negotiation.
  const int requested = *version < 0 ? 12 : *version;
  const Clock::time_point start = Clock::now();
  // A connect_timeout of 5 gives 5000 ms; 0 or less takes connect_default_ms, which is 24000 by
  // default.
  const int connectMs = connect_timeout > 0 ? trpc_seconds_to_ms(connect_timeout) : timing.connect_default_ms;
  // On a client thread the set-up is part of a call, whose cancel ends it.
  trpc_cancel_watch watch(nb_current_ticket());

  // Before a connection state exists, each failure closes the descriptor itself.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return TRPC_SETUP_NO_SOCKET;
  if (!configureSocket(fd)) {
    close(fd);
    return TRPC_SETUP_NO_SOCKET;
  }
  char address[TRPC_ADDRESS_TEXT] = {};
  in_addr resolved{};
  if (!resolve(host, address, &resolved)) {
    close(fd);
    return TRPC_SETUP_UNRESOLVED;
  }
  if (!connectWithin(fd, resolved, port, connectMs, &watch)) {
    close(fd);
    return TRPC_SETUP_FAILED;
  }
  int id = meltrin_new_connection_id();
  trpc_connection_state* s = meltrin_lookup_connection_state(id);
  // A missing state is reported as TRPC_SETUP_NO_SOCKET.
  if (s == nullptr) {
    close(fd);
    return TRPC_SETUP_NO_SOCKET;
  }
  SetupGuard guard(s);
  s->socket = fd;
  std::snprintf(s->host, sizeof s->host, "%s", host);

  int negotiated = establish(s, requested, start, connectMs, &watch);
  if (negotiated < 0) return negotiated;
  // The negotiated version and the address are stored under the call lock that every exchange on
  // the connection holds, so an exchange sees both together. s->version stays 0 throughout
  // establish.
  mutex_take(s->call_lock);
  s->version = negotiated;
  std::snprintf(s->address, sizeof s->address, "%s", address);
  mutex_give(s->call_lock);
  *version = negotiated;
  guard.release();
  return id;
}

void meltrin_trpc_io_disconnect(int id) {
  if (id < 0) return;
  // A negative id is ignored; otherwise the state found for the id is freed.
  meltrin_free_connection_state(meltrin_find_connection_state(id));
}
