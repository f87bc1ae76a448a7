// The server keeps no thread of a connection that has ended: a server that
// runs long serves any number of connections one after another.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "printserver/server.h"

namespace {

// Connects to the server and closes at once with a reset, so that no
// closed connection waits out its time on this side and the loop can make
// more connections than there are ephemeral ports: whether it connected.
bool ConnectAndReset(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(fd);
  return connected;
}

// Connections one after another, each closed at once; then a last one, the
// threads of all before it having ended: the server holds a thread for
// that last one at most (its own, and one that had not ended yet).
void ServeOneAfterAnother(printserver::PrintServer& server, int connections) {
  // No more connections waiting to be accepted than the listener takes: the
  // kernel would drop the next one's first packet, and its sender wait.
  constexpr int kAhead = 32;
  for (int i = 0; i < connections; ++i) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (i - server.stats().connections > kAhead && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::yield();
    ASSERT_TRUE(ConnectAndReset(server.port())) << i;
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server.stats().connections < connections && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(server.stats().connections, connections);
  bool reaped = false;
  while (!reaped && std::chrono::steady_clock::now() < giveUp) {
    ASSERT_TRUE(ConnectAndReset(server.port()));
    reaped = server.sessionThreads() <= 2;
  }
  EXPECT_TRUE(reaped) << server.sessionThreads() << " threads held";
}

printserver::PrintServerConfig Silent() {
  printserver::PrintServerConfig config;
  config.silent = true;  // counts each connection as it starts
  return config;
}

TEST(ServerConnections, TheThreadOfAnEndedConnectionIsJoined) {
  printserver::PrintServer server(Silent());
  ASSERT_TRUE(server.start());
  ServeOneAfterAnother(server, 300);
  server.stop();
  EXPECT_EQ(server.sessionThreads(), 0u);
}

// More connections than a server that kept every thread could serve (it
// failed after about 32,700). Some ten seconds with the sanitizers: run
// apart, with the label "slow" (tests/printserver/CMakeLists.txt).
TEST(ServerConnections, DISABLED_MoreConnectionsThanThreadsCouldBeKept) {
  printserver::PrintServer server(Silent());
  ASSERT_TRUE(server.start());
  ServeOneAfterAnother(server, 33000);
  server.stop();
}

}  // namespace
