/*
 * Runs the listener and the per-connection threads. start binds a loopback socket and launches
 * acceptLoop, which hands each accepted socket to serveConnection on its own thread. A session
 * thread queues its id in finished_ when it ends; the acceptor joins those threads before each new
 * session, and stop shuts down the listener and every open socket, then joins all threads. Thread
 * bookkeeping sits behind sessionsMutex_, stats and logged calls behind statsMutex_, and the call
 * counter is its own atomic.
 */
#include "printserver/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printserver/keystream.h"

namespace printserver {

PrintServer::PrintServer(PrintServerConfig config) : config_(std::move(config)) {}

PrintServer::~PrintServer() { stop(); }

bool PrintServer::start() {
  initCrypto();
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return false;
  int one = 1;
  // SO_REUSEADDR lets a restarted server rebind a port still in TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(config_.port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    close(listener_);
    listener_ = -1;
    return false;
  }
  // With port 0 the kernel picks the port, so port_ holds the one actually bound.
  port_ = ntohs(sa.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

void PrintServer::acceptLoop() {
  for (;;) {
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) {
      // accept fails once stop shuts the listener down; any other failure is retried.
      if (stopping_) return;
      continue;
    }
    // With refuseConnections set to 2, the first two connections are closed at once and the third
    // is served.
    if (++accepted_ <= config_.refuseConnections) {
      close(fd);
      continue;
    }
    int one = 1;
    // Disables Nagle's algorithm so small replies go out without delay.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    joinFinished();
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    // Checked under the lock so a connection accepted while stop runs is not added after stop has
    // taken the session map.
    if (stopping_) {
      close(fd);
      return;
    }
    sockets_.insert(fd);
    const uint64_t id = nextSession_++;
    // The thread erases its socket before closing it, under the lock, so stop never shuts down a
    // descriptor it has closed. Its queued id is joined later by joinFinished or stop.
    sessions_.emplace(id, std::thread([this, fd, id] {
      serveConnection(*this, fd);
      std::lock_guard<std::mutex> guard(sessionsMutex_);
      sockets_.erase(fd);
      close(fd);
      finished_.push_back(id);
    }));
  }
}

// The threads of ended connections are joined, so that a server that runs
// long keeps only those of its open connections.
void PrintServer::joinFinished() {
  // Threads are moved out under the lock and joined only after it is released, since an ending
  // session thread takes the same lock.
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    for (uint64_t id : finished_) {
      auto found = sessions_.find(id);
      ended.push_back(std::move(found->second));
      sessions_.erase(found);
    }
    finished_.clear();
  }
  for (std::thread& t : ended) t.join();
}

size_t PrintServer::sessionThreads() const {
  std::lock_guard<std::mutex> lock(sessionsMutex_);
  return sessions_.size();
}

void PrintServer::stop() {
  // The exchange makes a second stop, such as the destructor's after an explicit stop, return at
  // once; a server never started returns too.
  if (listener_ < 0 || stopping_.exchange(true)) return;
  // Shutting the listener down wakes the blocked accept, so acceptLoop sees stopping_ and returns.
  shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  close(listener_);
  std::map<uint64_t, std::thread> sessions;
  {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    // This uses shutdown rather than close because the session threads still close their own
    // descriptors; it only wakes their blocked reads.
    for (int fd : sockets_) shutdown(fd, SHUT_RDWR);
    // Swapping the map out under the lock and joining outside it lets ending threads still take
    // sessionsMutex_.
    sessions.swap(sessions_);
    finished_.clear();
  }
  for (auto& [id, t] : sessions) t.join();
}

void PrintServer::log(LoggedCall call) {
  std::lock_guard<std::mutex> lock(statsMutex_);
  calls_.push_back(std::move(call));
}

std::vector<LoggedCall> PrintServer::calls() const {
  std::lock_guard<std::mutex> lock(statsMutex_);
  return calls_;
}

PrintServerStats PrintServer::stats() const {
  std::lock_guard<std::mutex> lock(statsMutex_);
  PrintServerStats s = stats_;
  // The call count lives in callCount_, not in stats_, so it is copied in here.
  s.calls = callCount_.load(std::memory_order_relaxed);
  return s;
}

}  // namespace printserver
