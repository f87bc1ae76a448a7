/*
 * Sets up what the client benchmarks share and the meter they use. A print server is started
 * either on threads in this process or as a child program whose first stdout line gives its port,
 * and Connection attaches a record to that port; each ok() says whether its step worked.
 * WireBytesOf works out the byte sizes of one exchange, and PingPong sends those sizes over a
 * loopback socket pair as a baseline. CallsPerSecond runs a per-thread call back to back and
 * counts completions over a timed window. Messages and MessagesOnTicket are the calls being
 * measured.
 */
#include "client_bench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "client/api/heap.h"
#include "client/api/wire_frames.h"

extern char** environ;

namespace vekbench {

namespace {

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE.
bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// A return of 0 means the peer closed, so the loop ends as a failure and a short read never counts
// as a whole message.
bool RecvAll(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

// Disables Nagle's algorithm so each small request and reply is sent at once instead of waiting
// for an ack.
void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

InProcessServer::InProcessServer() {
  printserver::PrintServerConfig config;
  std::string error;
  // If loading fails, port_ stays 0 and ok() is false.
  if (!printserver::loadServerData(VEK_FIXTURES "/printserver/office.txt", &config.data, &error)) return;
  server_ = std::make_unique<printserver::PrintServer>(std::move(config));
  if (server_->start()) port_ = server_->port();
}

InProcessServer::~InProcessServer() {
  if (server_) server_->stop();
}

ServerProcess::ServerProcess() {
  int out[2];
  // O_CLOEXEC keeps the pipe out of other children. The dup2 action still hands out[1] to this
  // child as its stdout.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string program = VEK_BINARY_DIR "/printserver/printserver";
  std::string data = VEK_FIXTURES "/printserver/office.txt";
  char* argv[] = {program.data(), const_cast<char*>("--data"), data.data(), nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end so a read hits EOF if the child exits without printing.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  pid_ = pid;
  FILE* f = fdopen(out[0], "r");
  int port = 0;
  if (f != nullptr && std::fscanf(f, "listening on 127.0.0.1:%d", &port) == 1) port_ = port;
  if (f != nullptr) std::fclose(f);
}

ServerProcess::~ServerProcess() {
  // pid_ is set only after a successful spawn.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

Connection::Connection(int port) {
  // ok_ is true only when the connect returns 0 and the handle reports protocol version 12.
  ok_ = INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, "trpc", port, -1, 5, &h_, nullptr) == 0 &&
        h_.version == 12;
}

Connection::~Connection() {
  if (ok_) INIT_disconnectFromServer(&h_, nullptr);
}

WireBytes WireBytesOf(const char* operation, int major, int minor, int payload, int64_t position, int reply) {
  WireBytes b;
  size_t header = 0;
  // The header text is built only to learn its length, then freed.
  char* text = trpc_request_header(operation, 12, major, minor, 0, payload, position, &header);
  meltrin_core_free(text);
  b.request = header + size_t(payload);
  // Counts the fixed header, the decimal digits of the reply length, one more byte, and the
  // payload. A reply of 120 gives kTrpcReplyHeaderLength + 3 + 1 + 120. A negative reply adds no
  // payload.
  b.reply = kTrpcReplyHeaderLength + std::to_string(reply).size() + 1 + size_t(reply > 0 ? reply : 0);
  return b;
}

PingPong::PingPong(WireBytes bytes) : bytes_(bytes), out_(bytes.request, 'x'), in_(bytes.reply) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  // The port is left at 0, so the kernel picks a free one; getsockname writes it back into sa for
  // the connect below.
  bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  // Answers each full request with a fixed-size reply until recv or send fails, which the
  // destructor's shutdown causes.
  peer_ = std::thread([listener, bytes] {
    int fd = accept(listener, nullptr, nullptr);
    close(listener);
    NoDelay(fd);
    std::vector<char> request(bytes.request), reply(bytes.reply, 'y');
    while (RecvAll(fd, request.data(), request.size()) && SendAll(fd, reply.data(), reply.size())) {
    }
    close(fd);
  });
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  NoDelay(fd_);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

PingPong::~PingPong() {
  if (fd_ >= 0) {
    // Shutting down before close gives the peer's blocking recv an EOF, so join can return.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
  }
  peer_.join();
}

bool PingPong::RoundTrip() {
  return fd_ >= 0 && SendAll(fd_, out_.data(), out_.size()) && RecvAll(fd_, in_.data(), in_.size());
}

double CallsPerSecond(int threads, int windowMs, const std::function<bool(int)>& call) {
  // alignas(64) puts each thread's counter on its own cache line, so counting does not contend.
  struct alignas(64) Count {
    std::atomic<long> calls{0};
  };
  std::vector<Count> counts(static_cast<size_t>(threads));
  std::atomic<bool> stop{false}, failed{false};
  std::vector<std::thread> runners;
  for (int i = 0; i < threads; ++i) {
    runners.emplace_back([&, i] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (!call(i)) {
          failed = true;
          return;
        }
        counts[size_t(i)].calls.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  auto total = [&] {
    long n = 0;
    for (Count& c : counts) n += c.calls.load(std::memory_order_relaxed);
    return n;
  };
  // A quarter window is run uncounted first: with windowMs 400, that is 100 ms of warm-up, then
  // 400 ms measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(windowMs / 4));  // warm-up
  long before = total();
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(windowMs));
  long after = total();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  for (std::thread& t : runners) t.join();
  // Divides by the measured elapsed time, not windowMs, because sleep may overrun.
  return failed ? -1 : double(after - before) / seconds;
}

bool Messages(MeltrinServerHandle* h) {
  char* first = nullptr;
  char* second = nullptr;
  int r = DEV_getMessages(h, 0, &first, &second, nullptr);
  // Both texts are freed whatever the call returned.
  meltrin_free(first);
  meltrin_free(second);
  return r == 0;
}

bool MessagesOnTicket(MeltrinServerHandle* h) {
  MeltrinTicket ticket{};
  char* first = nullptr;
  char* second = nullptr;
  if (DEV_getMessages(h, 0, &first, &second, &ticket) != 0) return false;
  int32_t result = -1;
  // Blocks until the ticket ends. Success needs both NB calls to return 0 and the call's own
  // result to be 0.
  const bool ended = NB_block(&ticket) == 0 && NB_checkTicket(&ticket, nullptr, nullptr, &result) == 0;
  NB_destroy(&ticket);
  meltrin_free(first);
  meltrin_free(second);
  return ended && result == 0;
}

}  // namespace vekbench
