// Asynchronous sessions and their tickets: synchronous opens built on
// asynchronous ones, polling, blocking, completion, and deletion while a
// call still runs.
#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "session/Attributes.h"
#include "session/ServerFeatures.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;

// A session that starts its asynchronous open on its own ticket, as the
// colour sessions do, over the attribute service.
class OwnTicketSession : public SessionBasedClass {
 public:
  explicit OwnTicketSession(Vestrona* owner) : SessionBasedClass(owner) {}
  ~OwnTicketSession() override {
    if (mOpen) CloseSession();
  }
  // The synchronous open is not used with this class and only reports -1.
  int16_t OpenSession() override { return -1; }
  // The returned ticket is created for this session, but the call starts on mOwnTicket, so the
  // returned ticket carries no call. The pending open is recorded only when the start returns 0.
  AsyncTicket* OpenSessionAsync() override {
    AsyncTicket* ticket = AsyncTicket::Create(this);
    if (ATTR_openSession(ServerHandle(), &mSessionHandle, &mOwnTicket) == 0) mPendingOperation = kPendingOpen;
    return ticket;
  }
  // mOpen is cleared before the close goes out, whatever the server answers; the answer is
  // reported through SessionResult.
  int16_t CloseSession() override {
    mOpen = false;
    return SessionResult(ATTR_closeSession(&mSessionHandle, nullptr));
  }
  // Completion ignores the ticket it is given and finishes the pending open that the session
  // itself tracks.
  PhaseInfoBlock AsyncCompletion(AsyncTicket*) override { return CompletePendingOpen(); }
};

// A fetch of the display names started on a connection; the ticket goes
// before the connection.
struct NamesFetch {
  // info and ticket stay null when the connection has no server-info object.
  explicit NamesFetch(std::unique_ptr<Vestrona> connection) : v(std::move(connection)) {
    info = v->GetServerInfoObject();
    if (info != nullptr) ticket.reset(info->GetPrettyNamesAsync());
  }
  std::unique_ptr<Vestrona> v;
  ServerInfo* info = nullptr;
  // Declared after v, so it is destroyed first, while the connection it runs on still exists.
  std::unique_ptr<AsyncTicket> ticket;
};

// Polls until done (or a minute passes, which only a call that never ends
// takes); the last progress reported.
bool pollUntilDone(AsyncTicket& ticket, float* progress, bool* sawRunningProgress = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // IsDone writes progress even when it returns false. While the call runs, any value above zero
    // counts as progress seen, and no value may reach 100.
    if (ticket.IsDone(*progress)) return true;
    if (sawRunningProgress != nullptr && *progress > 0) *sawRunningProgress = true;
    EXPECT_LT(*progress, 100.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Reached only after the 60-second deadline.
  return false;
}

struct RefusalCase {
  int32_t answer;    // the server's code
  int16_t reported;  // what the session reports
};

// Names each instance by the server's code in the test output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.answer; }

class RefusedOpen : public SessionTest, public ::testing::WithParamInterface<RefusalCase> {};

// Codes beyond 16 bits saturate: none may read as success.
TEST_P(RefusedOpen, ReturnsTheServersAnswerAndCountsAsOpen) {
  startWith([](printserver::PrintServerConfig& config) {
    // Every open is answered with the case's code instead of a session.
    config.handlers["ATTR_openSession"].run = testing_session::replyingCode(GetParam().answer);
  });
  auto v = connected();
  Attributes attributes(v.get());
  EXPECT_FALSE(attributes.IsOpen());
  EXPECT_EQ(attributes.OpenSession(), GetParam().reported);
  EXPECT_TRUE(attributes.IsOpen()) << "the call ran to its end";
  EXPECT_EQ(attributes.GetPendingOperation(), kNoPendingOperation);
  // The close is sent all the same; the server knows no such session.
  EXPECT_EQ(attributes.CloseSession(), -5);
  EXPECT_EQ(countOf("ATTR_closeSession"), 1u);
  EXPECT_TRUE(attributes.IsOpen()) << "the attribute close leaves the flag alone";
}

// 65536 is 0x10000, whose low 16 bits are all zero, so plain truncation would report success;
// -65536 likewise. These are clamped to 32767 and -32768 instead, 70000 also clamps to 32767, and
// -42 fits and passes through.
INSTANTIATE_TEST_SUITE_P(Server, RefusedOpen,
                         ::testing::Values(RefusalCase{-42, -42}, RefusalCase{65536, 32767},
                                           RefusalCase{-65536, -32768}, RefusalCase{70000, 32767}));

TEST_F(SessionTest, SynchronousOpenFillsTheHandle) {
  start();
  auto v = connected();
  Attributes attributes(v.get());
  EXPECT_EQ(attributes.OpenSession(), 0);
  EXPECT_TRUE(attributes.IsOpen());
  // The synchronous open ran to its end, and the handle names the connection it was opened on.
  EXPECT_EQ(attributes.GetSessionHandle()->connection, v->GetServerHandle());
  EXPECT_EQ(attributes.CloseSession(), 0);
  ASSERT_EQ(countOf("ATTR_closeSession"), 1u);
  // The close carries the handle's session id as its first item.
  EXPECT_EQ(callsOf("ATTR_closeSession")[0].items[0].number, attributes.GetSessionHandle()->session_id);
}

TEST_F(SessionTest, PolledOpenCompletesOnceTheCallHasEnded) {
  // A 200 ms delay holds the reply back long enough for the first IsDone to see the call still
  // running.
  startWith([](printserver::PrintServerConfig& config) { config.replyDelayMs = 200; });
  auto v = connected();
  Attributes attributes(v.get());
  std::unique_ptr<AsyncTicket> ticket(attributes.OpenSessionAsync());
  ASSERT_NE(ticket, nullptr);
  // The pending open is recorded as soon as the call starts, before any reply.
  EXPECT_EQ(attributes.GetPendingOperation(), kPendingOpen);
  float progress = -1;
  EXPECT_FALSE(ticket->IsDone(progress));
  EXPECT_FALSE(attributes.IsOpen());
  ASSERT_TRUE(pollUntilDone(*ticket, &progress));
  // Progress reads exactly 100 only once the call is done.
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(ticket->GetLastResult(), 0);
  EXPECT_TRUE(attributes.IsOpen());
  EXPECT_EQ(attributes.GetPendingOperation(), kNoPendingOperation);

  // Asked again: done again, and the owner is told again without change.
  EXPECT_TRUE(ticket->IsDone(progress));
  EXPECT_TRUE(ticket->BlockUntilDone());
  EXPECT_TRUE(attributes.IsOpen());
  ticket.reset();
  attributes.CloseSession();
}

// The display names come back on a one-hop call, whose progress messages
// reach the caller's ticket.
TEST_F(SessionTest, ProgressOfAPolledCallStaysBelowFullUntilItEnds) {
  // No devices: only the count and the names wait for the delay.
  startWith([](printserver::PrintServerConfig& config) {
    config.data.devices.clear();
    // Two progress messages within a 300 ms delay give the polls a chance to see progress above
    // zero before the reply.
    config.progressMessages = 2;
    config.replyDelayMs = 300;
  });
  NamesFetch fetch(connected());
  ASSERT_NE(fetch.ticket, nullptr);
  ServerInfo* info = fetch.info;
  AsyncTicket* ticket = fetch.ticket.get();
  float progress = -1;
  bool sawProgress = false;
  ASSERT_TRUE(pollUntilDone(*ticket, &progress, &sawProgress));
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(ticket->GetLastResult(), 0);
  // With no devices there are no names.
  EXPECT_EQ(info->CountPrettyNames(), 0);
}

TEST_F(SessionTest, FullProgressBeforeTheReplyIsNotTheEnd) {
  startWith([](printserver::PrintServerConfig& config) {
    config.data.devices.clear();
    config.progressMessages = 1;
    config.progressToFull = true;  // at half the delay
    config.replyDelayMs = 400;
  });
  NamesFetch fetch(connected());
  ASSERT_NE(fetch.ticket, nullptr);
  ServerInfo* info = fetch.info;
  AsyncTicket* ticket = fetch.ticket.get();
  bool sawCeiling = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  float progress = 0;
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    float reported = 0;
    int32_t result = 0;
    // Reads the raw ticket state directly: reported is the last progress the server sent, and
    // result stays MELTRIN_CALL_RUNNING until the reply arrives.
    NB_checkTicket(ticket->GetTicket(), &reported, nullptr, &result);
    done = ticket->IsDone(progress);
    // The raw state shows 100 while the call still runs. IsDone, read just after, must not call
    // this done and must report less than 100.
    if (!done && reported >= 100.0f && result == MELTRIN_CALL_RUNNING) {
      sawCeiling = true;
      EXPECT_LT(progress, 100.0f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(sawCeiling) << "the server's 100 percent came before its reply";
  EXPECT_EQ(ticket->GetLastResult(), 0);
  EXPECT_EQ(info->CountPrettyNames(), 0) << "the (empty) names are there once it is done";
}

TEST_F(SessionTest, DeletingATicketWaitsForItsCall) {
  startWith([](printserver::PrintServerConfig& config) { config.replyDelayMs = 200; });
  auto v = connected();
  Attributes attributes(v.get());
  // A raw pointer, deleted by hand while the 200 ms delay still holds the reply back.
  AsyncTicket* ticket = attributes.OpenSessionAsync();
  ASSERT_NE(ticket, nullptr);
  delete ticket;
  // The call wrote the handle before the ticket went.
  EXPECT_EQ(attributes.GetSessionHandle()->connection, v->GetServerHandle());
  EXPECT_EQ(attributes.CloseSession(), 0);
}

TEST_F(SessionTest, TicketOnARefusedHandleCarriesTheRefusal) {
  start();
  // Port 0 and never connected, so its server handle is refused before anything is sent.
  Vestrona never("127.0.0.1", 0);
  Attributes attributes(&never);
  std::unique_ptr<AsyncTicket> ticket(attributes.OpenSessionAsync());
  ASSERT_NE(ticket, nullptr);
  // The ticket exists but carries the refusal as its result, and no open is left pending.
  EXPECT_EQ(ticket->GetLastResult(), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(attributes.GetPendingOperation(), kNoPendingOperation);
  EXPECT_FALSE(ticket->BlockUntilDone());
  float progress = -1;
  // A refused ticket is neither done nor able to block: both calls return false, with progress 0.
  EXPECT_FALSE(ticket->IsDone(progress));
  EXPECT_EQ(progress, 0.0f);
  ticket.reset();
  // The synchronous open meets the same refusal.
  EXPECT_EQ(attributes.OpenSession(), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_FALSE(attributes.IsOpen());
  // Nothing reached the server.
  EXPECT_EQ(allCalls(), 0u);
}

TEST_F(SessionTest, SessionWithoutPendingOperationIsDoneWithoutTheClient) {
  startWith([](printserver::PrintServerConfig& config) {
    config.handlers["FEAT_getFeatureList"].run = testing_session::replyingCode(-8);
  });
  auto v = connected();
  ServerFeatures* features = v->GetFeaturesObject();
  ASSERT_NE(features, nullptr);
  // The refused list leaves the feature count at -1.
  EXPECT_EQ(features->GetFeatureCount(), -1);
  size_t before = allCalls();
  float progress = 0;
  int32_t result = 0;
  // With no operation pending, IsDone reports done at 100 with the stored result -8 and asks the
  // server nothing, as the unchanged call count shows.
  EXPECT_TRUE(features->IsDone(progress, result));
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(result, -8);
  EXPECT_EQ(allCalls(), before);
}

TEST_F(SessionTest, OwnTicketOpenIsFollowedOnTheSession) {
  startWith([](printserver::PrintServerConfig& config) { config.replyDelayMs = 200; });
  auto v = connected();
  OwnTicketSession session(v.get());
  std::unique_ptr<AsyncTicket> carrier(session.OpenSessionAsync());
  ASSERT_NE(carrier, nullptr);
  EXPECT_FALSE(carrier->BlockUntilDone()) << "the returned ticket carries no call";
  ASSERT_EQ(session.GetPendingOperation(), kPendingOpen);
  float progress = -1;
  int32_t result = 0;
  // The session follows its own ticket. During the 200 ms delay it is still running, below 100,
  // with MELTRIN_CALL_RUNNING as the result.
  EXPECT_FALSE(session.IsDone(progress, result));
  EXPECT_LT(progress, 100.0f);
  EXPECT_EQ(result, MELTRIN_CALL_RUNNING);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool done = false;
  // Polled on the session rather than a ticket, with the same 60-second bound as pollUntilDone.
  while (!(done = session.IsDone(progress, result)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(session.IsOpen());
  EXPECT_EQ(session.GetPendingOperation(), kNoPendingOperation);
}

TEST_F(SessionTest, DeletingASessionWaitsForItsOwnTicketsCall) {
  startWith([](printserver::PrintServerConfig& config) { config.replyDelayMs = 100; });
  auto v = connected();
  // Three rounds on one connection, each deleting a session whose open is still held back by the
  // 100 ms delay.
  for (int i = 0; i < 3; ++i) {
    auto session = std::make_unique<OwnTicketSession>(v.get());
    // carrier outlives the session: it is destroyed at the end of the iteration, after the reset
    // below.
    std::unique_ptr<AsyncTicket> carrier(session->OpenSessionAsync());
    ASSERT_EQ(session->GetPendingOperation(), kPendingOpen);
    session.reset();  // the open still writes into the session handle
  }
  // Each of the three opens reached the server.
  EXPECT_EQ(countOf("ATTR_openSession"), 3u);
}

}  // namespace
