// One call round trip on loopback at protocol version 12 (TEST_echo with a
// payload of the given size) next to a plain TCP ping-pong of the same
// number of bytes each way.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/transport.h"
#include "printserver/server.h"

namespace {

void BM_CallRoundTrip(benchmark::State& state) {
  trpc_meltrin_global_init(12);
  printserver::PrintServerConfig config;
  printserver::PrintServer server(config);
  server.start();
  int version = 12;
  int id = meltrin_trpc_io_initialize("127.0.0.1", server.port(), &version, 5);
  std::string text(static_cast<size_t>(state.range(0)), 'x');
  size_t requestBytes = 0;
  for (auto _ : state) {
    meltrin_fish* out = meltrin_get_fish_state_out(id);
    int64_t position = meltrin_fish_position(out);
    uint8_t* request = nullptr;
    int n = trpc_sprintf(12, 0, out, &request, "%n%0s%0#s", 1, text.c_str(), static_cast<const char*>(nullptr));
    uint8_t* reply = nullptr;
    int r = trpc_call(id, "TEST_echo", request, n, position, &reply, 12, 1, 0, 0, 0, nullptr);
    int32_t result, number;
    char *echoed = nullptr, *secret = nullptr;
    trpc_sscanf(12, 0, meltrin_get_fish_state_in(id), reply, static_cast<size_t>(r), "%n%n%08s%08#s", &result,
                &number, &echoed, &secret);
    requestBytes = static_cast<size_t>(n);
    meltrin_core_free(echoed);
    meltrin_core_free(request);
    meltrin_core_free(reply);
  }
  state.counters["request_bytes"] = static_cast<double>(requestBytes);
  meltrin_trpc_io_disconnect(id);
  server.stop();
}
BENCHMARK(BM_CallRoundTrip)->Arg(16)->Arg(4096)->UseRealTime();

bool sendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool recvAll(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void BM_TcpPingPong(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) + 40;  // about a request's header and items
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  std::thread echo([listener, size] {
    int fd = accept(listener, nullptr, nullptr);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> buffer(size);
    while (recvAll(fd, buffer.data(), size) && sendAll(fd, buffer.data(), size)) {
    }
    close(fd);
  });
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  std::vector<char> buffer(size, 'x');
  for (auto _ : state) {
    sendAll(fd, buffer.data(), size);
    recvAll(fd, buffer.data(), size);
  }
  close(fd);
  echo.join();
  close(listener);
}
BENCHMARK(BM_TcpPingPong)->Arg(16)->Arg(4096)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
