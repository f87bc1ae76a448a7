// What the client's benchmarks share: a simulated print server in the
// process or in a process of its own, a connected record, the bytes a call
// puts on the wire, and the floor they are measured against: a plain TCP
// ping-pong of the same bytes on loopback.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/meltrin.h"
#include "printserver/server.h"

namespace vekbench {

// The simulated print server with the office data, on its own threads in
// this process.
class InProcessServer {
 public:
  InProcessServer();
  ~InProcessServer();
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }

 private:
  std::unique_ptr<printserver::PrintServer> server_;
  int port_ = 0;
};

// The simulated print server program with the office data, in a process of
// its own, so that its threads and memory are not the client's.
class ServerProcess {
 public:
  ServerProcess();
  ~ServerProcess();
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }

 private:
  int pid_ = -1;
  int port_ = 0;
};

// A record connected at protocol version 12 ("trpc": no probe), or not ok.
class Connection {
 public:
  explicit Connection(int port);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool ok() const { return ok_; }
  MeltrinServerHandle* handle() { return &h_; }

 private:
  MeltrinServerHandle h_{};
  bool ok_ = false;
};

// The bytes of one exchange on the wire: the request (header and payload)
// and the final reply (header and payload).
struct WireBytes {
  size_t request = 0;
  size_t reply = 0;
};
// The bytes of an exchange at protocol version 12 of an operation with
// this payload length and reply payload length.
WireBytes WireBytesOf(const char* operation, int major, int minor, int payload, int64_t position, int reply);

// A TCP ping-pong on loopback: the client sends `request` bytes, a peer
// thread reads them all and answers `reply` bytes. Both ends set
// TCP_NODELAY and keep their buffers; nothing else is done per exchange.
class PingPong {
 public:
  explicit PingPong(WireBytes bytes);
  ~PingPong();
  PingPong(const PingPong&) = delete;
  PingPong& operator=(const PingPong&) = delete;
  // One exchange; false when the peer went away.
  bool RoundTrip();

 private:
  WireBytes bytes_;
  int fd_ = -1;
  std::thread peer_;
  std::vector<char> out_, in_;
};

// One two-hop call: DEV_getMessages of device 0, its texts freed; false
// when it fails.
bool Messages(MeltrinServerHandle* h);
// The same call on a ticket, as the panes make it: it runs on a worker of
// the client's pool, and the caller blocks on the ticket until it ends.
bool MessagesOnTicket(MeltrinServerHandle* h);

// Runs fn n times; false as soon as one fails.
template <typename Fn>
bool Repeat(int n, Fn&& fn) {
  for (int i = 0; i < n; ++i)
    if (!fn()) return false;
  return true;
}

// Calls per second that `threads` threads reach together, each running
// its own `call(index)` back to back for the window after a warm-up.
// Negative when a call fails.
double CallsPerSecond(int threads, int windowMs, const std::function<bool(int)>& call);

}  // namespace vekbench
