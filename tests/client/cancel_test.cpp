// Cancelling calls that their server holds: one that trickles progress
// messages (each restarts the wait for the reply, as the protocol says) and
// one that stays silent, both deaf to the cancel marker. A cancelled call
// comes back to its caller within MELTRIN_CANCEL_BOUND_MS, measured with the
// client's own cancel poll and grace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "client_helpers.h"
#include "wire_helpers.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_client::ClientTest;
using testing_client::freeTexts;

class Cancel : public ClientTest {
 protected:
  // The tests' environment polls for cancels more often than the client does.
  testing_wire::ScopedTiming timing_{[](trpc_timing& t) {
    // Puts back the client's own cancel poll period and grace over the test environment's faster
    // ones, so the measured durations are what a real caller sees.
    t.cancel_poll_ms = trpc_timing{}.cancel_poll_ms;
    t.cancel_grace_ms = trpc_timing{}.cancel_grace_ms;
  }};

  // A progress message every 300 ms for an hour, and no reply.
  void startTrickling() {
    startWith([](printserver::PrintServerConfig& c) {
      // 12000 messages at one per 300 ms take 3,600,000 ms, an hour; the reply is held just as
      // long, so only a cancel ends the call.
      c.progressMessages = 12000;
      c.replyDelayMs = 12000 * 300;
      c.ignoreCancel = true;
    });
  }
  void startSilent() {
    startWith([](printserver::PrintServerConfig& c) {
      // 3,600,000 ms: an hour without a single message.
      c.replyDelayMs = 3600 * 1000;
      c.ignoreCancel = true;
    });
  }
  // Cancels the ticket's call and waits for its end: how long that took.
  static std::chrono::milliseconds cancelAndWait(MeltrinTicket* ticket, int32_t* result) {
    // Timed from just before the cancel until the wait has destroyed the ticket, so both the
    // client's cancel poll and its grace fall inside.
    auto start = Clock::now();
    EXPECT_EQ(NB_cancel(ticket), 0);
    EXPECT_EQ(nb_wait_check_progress_and_destroy(ticket, nullptr, nullptr, result), 0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }
  // Counts every call the server has taken since it started.
  int32_t calls() const { return server_->stats().calls; }
};

constexpr std::chrono::milliseconds kBound{MELTRIN_CANCEL_BOUND_MS};

TEST_F(Cancel, TheBoundCoversThePollTheGraceAndTheScheduling) {
  const trpc_timing t{};
  // The bound must hold the default poll and grace plus 1000 ms left for thread scheduling.
  EXPECT_LE(t.cancel_poll_ms + t.cancel_grace_ms + 1000, MELTRIN_CANCEL_BOUND_MS);
}

TEST_F(Cancel, AOneHopCallOfATricklingServer) {
  startTrickling();
  ASSERT_EQ(connect(), 0);
  // The 1 s call time-out is what the 1500 ms sleep below outlasts.
  ASSERT_EQ(INIT_setTimeout(&h_, 1, nullptr), 0);
  MeltrinTicket ticket{};
  char** names = nullptr;
  int32_t count = 0;
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, &ticket), 0);
  ASSERT_TRUE(awaitCalls("DEV_getPrettyDeviceNameList"));
  std::this_thread::sleep_for(1500ms);
  int32_t result = 0;
  ASSERT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, MELTRIN_CALL_RUNNING) << "each progress message restarted the call's 1 s wait";

  EXPECT_LE(cancelAndWait(&ticket, &result), kBound);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED);
  // The cancelled call leaves its output at null.
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(server_->stats().cancelMarkers, 1) << "the server was asked to end the call";
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), MELTRIN_ERR_NOT_ALIVE)
      << "its framing lost, the connection carries no further call";
}

TEST_F(Cancel, ATwoHopCallOfATricklingServer) {
  startTrickling();
  ASSERT_EQ(connect(), 0);
  MeltrinTicket ticket{};
  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 0, &first, &second, &ticket), 0);
  ASSERT_TRUE(awaitCalls("DEV_getMessages"));
  int32_t result = 0;
  EXPECT_LE(cancelAndWait(&ticket, &result), kBound);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED) << "the cancel reached the exchange under the inner ticket";
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(server_->stats().cancelMarkers, 1);
}

TEST_F(Cancel, ACallOfASilentServerAtEveryKindOfProtection) {
  startSilent();
  size_t made = 0;
  for (int version : {3, 8, 12}) {
    SCOPED_TRACE(version);
    ASSERT_EQ(connect("trpc", version), 0);
    // The server's marker count runs over the whole test, so each round compares against the count
    // taken before its own call.
    const int markers = server_->stats().cancelMarkers;
    MeltrinTicket ticket{};
    char** names = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, &ticket), 0);
    // made counts this operation's calls across the rounds, so each round waits for one more than
    // the last.
    ASSERT_TRUE(awaitCalls("DEV_getPrettyDeviceNameList", ++made));
    int32_t result = 0;
    EXPECT_LE(cancelAndWait(&ticket, &result), kBound);
    EXPECT_EQ(result, MELTRIN_ERR_CANCELLED);
    EXPECT_EQ(server_->stats().cancelMarkers - markers, version < 4 ? 0 : 1)
        << "the marker goes out from version 4; below it the read simply ends";
    // After the cancel the connection refuses further calls, so it is closed and the next round
    // connects afresh.
    EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), MELTRIN_ERR_NOT_ALIVE);
    freeTexts(names, count);
    ASSERT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  }
}

// A listener that accepts and never says a word: not even the banner.
class MuteListener {
 public:
  MuteListener() {
    // Port 0 in the zeroed address lets the system choose a free loopback port, which getsockname
    // then reads back.
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // ok_ holds only if every step from socket to getsockname succeeded; with a backlog of 4 the
    // system completes connects that are never accepted, so the client waits on a silent socket.
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd_, 4) == 0 &&
          getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
    port_ = ntohs(sa.sin_port);
  }
  ~MuteListener() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

TEST_F(Cancel, AConnectToAServerThatSendsNoBanner) {
  MuteListener mute;
  ASSERT_TRUE(mute.ok());
  MeltrinTicket ticket{};
  // No time-out given: the banner would be awaited 24 seconds.
  ASSERT_EQ(INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, nullptr, mute.port(), -1, 0, &h_, &ticket),
            0);
  // 200 ms gives the started connect time to open its socket and reach the wait for the banner
  // before the cancel.
  std::this_thread::sleep_for(200ms);
  int32_t result = 0;
  EXPECT_LE(cancelAndWait(&ticket, &result), kBound);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED);
  // A cancelled connect leaves the record with connection_id -1.
  EXPECT_EQ(h_.connection_id, -1);
}

TEST_F(Cancel, AConnectWhoseProbeTheServerHolds) {
  startSilent();
  MeltrinTicket ticket{};
  ASSERT_EQ(
      INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, "fulltrpc", server_->port(), -1, 5, &h_, &ticket),
      0);
  // The cancel is sent only once the server has seen the readiness probe, so it lands inside the
  // probe's exchange rather than before it.
  ASSERT_TRUE(awaitCalls("are_all_services_ready"));
  int32_t result = 0;
  EXPECT_LE(cancelAndWait(&ticket, &result), kBound);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED) << "no attempt follows a cancel";
  EXPECT_EQ(server_->stats().cancelMarkers, 1) << "the probe's exchange was cancelled";
  EXPECT_EQ(server_->stats().connections, 1);
  EXPECT_EQ(meltrin_get_hshx(&h_), nullptr);
}

}  // namespace
