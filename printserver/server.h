// The simulated print server: listens on 127.0.0.1 and speaks the server
// side of the remote-call protocol to each client on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "printserver/handlers.h"
#include "printserver/key_exchange.h"

namespace printserver {

struct PrintServerConfig {
  int port = 0;                    // 0: ephemeral
  int maxVersion = 12;             // highest protocol version it agrees to
  bool answerVersion = true;       // false: stays silent on the version request
  int32_t versionAnswer = 0;       // non-zero: sent instead of the real answer
  std::string banner = "Meltrin print server trpc : ";
  KeyExchangeSettings keys;
  int progressMessages = 0;        // before every final reply
  bool progressToFull = false;     // the last progress message says 100 percent
  int replyDelayMs = 0;            // before every final reply
  std::map<std::string, int> operationDelayMs;  // by operation, in place of replyDelayMs
  bool silent = false;             // accepts connections and never sends a byte
  bool ignoreCancel = false;       // true: a cancel marker does not end the call
  int closeAfterCalls = 0;         // 0: never
  int refuseConnections = 0;       // the first N connections are closed at once
  int rawReplyCall = 0;            // 1-based call answered with rawReply instead
  std::string rawReply;            // bytes sent as they are (protected)
  bool closeAfterRawReply = false;
  int rawReplyPieceBytes = 0;      // > 0: sent in pieces of this many bytes,
  int rawReplyPauseMs = 0;         // with this pause before each
  ServerData data;                 // what the operations answer with
  HandlerTable handlers = defaultHandlers();
  bool logCalls = false;           // keep every answered call for calls()
};

// A call as the server received it.
struct LoggedCall {
  std::string operation;
  int major = 0, minor = 0;
  long long position = -1;
  std::vector<uint8_t> payload;    // as read: item bytes still encrypted where they were
  std::vector<Item> items;         // decoded; empty for an unknown operation
};

struct PrintServerStats {
  int connections = 0;
  int calls = 0;
  int cancels = 0;                 // calls ended by a cancel marker
  int cancelMarkers = 0;           // cancel markers received during calls
  int keepalivesIdle[13] = {};     // by negotiated version, between calls
  int keepalivesBusy = 0;          // while a call was being answered
  int positionSkips = 0;           // requests whose keystream position was ahead
  int lastVersion = -1;
};

class PrintServer {
 public:
  explicit PrintServer(PrintServerConfig config);
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // Binds and starts accepting; false when the port cannot be had.
  bool start();
  int port() const { return port_; }
  // Closes every connection and waits for their threads.
  void stop();
  // The connection threads it holds: those of open connections and of
  // connections that ended since the last accept.
  size_t sessionThreads() const;
  PrintServerStats stats() const;
  // The calls answered so far, oldest first (with config.logCalls).
  std::vector<LoggedCall> calls() const;

  // Used by the sessions.
  const PrintServerConfig& config() const { return config_; }
  template <typename Fn>
  void record(Fn&& fn) {
    std::lock_guard<std::mutex> lock(statsMutex_);
    fn(stats_);
  }
  void log(LoggedCall call);
  // Counts a call and returns its number, from 1; no lock, since every
  // connection counts every call.
  int countCall() { return callCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

 private:
  void acceptLoop();
  void joinFinished();

  PrintServerConfig config_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  int accepted_ = 0;                   // connections accepted; acceptor thread only
  std::thread acceptor_;
  mutable std::mutex sessionsMutex_;
  std::map<uint64_t, std::thread> sessions_;  // by connection number; guarded by sessionsMutex_
  std::vector<uint64_t> finished_;            // connections ended, threads to join; guarded by sessionsMutex_
  uint64_t nextSession_ = 0;                  // acceptor thread only
  std::set<int> sockets_;                     // guarded by sessionsMutex_
  mutable std::mutex statsMutex_;
  PrintServerStats stats_;             // guarded by statsMutex_, but for calls
  alignas(64) std::atomic<int> callCount_{0};  // stands for stats_.calls
  std::vector<LoggedCall> calls_;      // guarded by statsMutex_
};

// Serves one connection until it ends.
void serveConnection(PrintServer& server, int fd);

}  // namespace printserver
