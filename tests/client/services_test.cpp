// Every service operation against the simulated server's office data, and
// the layered call path they share.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/api/tickets.h"
#include "client/api/worker_pool.h"
#include "client_helpers.h"
#include "wire_helpers.h"

namespace {

using testing_client::ClientTest;
using testing_client::freeTexts;
using testing_client::freeTrays;
using Bytes = std::vector<uint8_t>;

// Runs each test on a connection at the version given as the parameter; SetUp fails if the
// connection settled on another version.
class Services : public ClientTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    start();
    ASSERT_EQ(connect("trpc", GetParam()), 0);
    ASSERT_EQ(h_.version, GetParam());
  }
};

TEST_P(Services, Devices) {
  int32_t count = -1;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 2);

  char** names = nullptr;
  count = 0;
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "Torvo C9000 (front office)");
  EXPECT_STREQ(names[1], "Torvo M20 (back office)");
  freeTexts(names, count);

  MeltrinDeviceInfo* info = nullptr;
  ASSERT_EQ(DEV_getInfo(&h_, 0, &info, nullptr), 0);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->model, "TORVO C9000");
  EXPECT_STREQ(info->version, "3.1");
  ASSERT_EQ(info->number_count, 3);
  EXPECT_EQ(info->numbers[2], 13);
  // DEV_freeInfo releases the record that DEV_getInfo allocated.
  EXPECT_EQ(DEV_freeInfo(&h_, info, nullptr), 0);

  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 0, &first, &second, nullptr), 0);
  EXPECT_STREQ(first, "Ready");
  EXPECT_STREQ(second, "Toner K low");
  meltrin_free(first);
  meltrin_free(second);
  first = second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 1, &first, &second, nullptr), 0);
  EXPECT_EQ(first, nullptr) << "the server sent only the second message";
  EXPECT_STREQ(second, "Paper jam");
  meltrin_free(second);

  MeltrinTrayInfo** trays = nullptr;
  count = 0;
  // Each tray record carries its own list_count for its media names and numbers: 2 for the first
  // tray and 1 for the second.
  ASSERT_EQ(DEV_getTrayInfo(&h_, 0, &trays, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(trays[0]->text1, "Upper tray");
  EXPECT_STREQ(trays[0]->text2, "Plain");
  EXPECT_EQ(trays[0]->field3, 500);
  EXPECT_EQ(trays[0]->field4, 250);
  ASSERT_EQ(trays[0]->list_count, 2);
  EXPECT_STREQ(trays[0]->media_names[0], "A4");
  EXPECT_STREQ(trays[0]->media_names[1], "Letter");
  EXPECT_EQ(trays[0]->numbers[1], 1);
  ASSERT_EQ(trays[1]->list_count, 1);
  EXPECT_STREQ(trays[1]->media_names[0], "A3");
  freeTrays(trays, count);
}

TEST_P(Services, AttributesFeaturesAndServer) {
  MeltrinSessionHandle session{};
  // Opening records the connection in the session, along with a positive session id from the
  // server.
  ASSERT_EQ(ATTR_openSession(&h_, &session, nullptr), 0);
  EXPECT_EQ(session.connection, &h_);
  EXPECT_GT(session.session_id, 0);
  char** values = nullptr;
  int32_t* numbers = nullptr;
  int32_t count = 0;
  ASSERT_EQ(ATTR_getAttributeValues(&session, 0, "vidMultiple", &values, &numbers, &count, nullptr), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(values[0], "first");
  EXPECT_STREQ(values[2], "third");
  EXPECT_EQ(numbers[1], 2);
  freeTexts(values, count);
  meltrin_free(numbers);
  values = nullptr;
  EXPECT_EQ(ATTR_getAttributeValues(&session, 0, "vidNothing", &values, &numbers, &count, nullptr), -1)
      << "a reply holding only the server's failure code gives that code";
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(ATTR_closeSession(&session, nullptr), 0);
  EXPECT_EQ(ATTR_closeSession(&session, nullptr), -5) << "closed already";

  char** keys = nullptr;
  char** fvalues = nullptr;
  count = 0;
  // Keys and values come back as parallel lists that share one count.
  ASSERT_EQ(FEAT_getFeatureList(&h_, &keys, &fvalues, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(keys[0], "ZELT_CODEBASE");
  EXPECT_STREQ(fvalues[0], "yes");
  EXPECT_STREQ(keys[1], "DUPLEX");
  EXPECT_STREQ(fvalues[1], "true");
  freeTexts(keys, count);
  freeTexts(fvalues, count);

  MeltrinServerInfo* server = nullptr;
  ASSERT_EQ(SERVER_getInfo(&h_, &server, nullptr), 0);
  EXPECT_STREQ(server->text1, "Meltrin Print Server");
  EXPECT_STREQ(server->text5, "simulated");
  // SERVER_freeInfo frees the record even without a server handle.
  EXPECT_EQ(SERVER_freeInfo(nullptr, server, nullptr), 0);
}

TEST_P(Services, LocalesAndEncodings) {
  char** names = nullptr;
  int32_t count = 0;
  ASSERT_EQ(LOCL_getLocales(&h_, &names, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[1], "fr_FR");
  freeTexts(names, count);
  ASSERT_EQ(LOCL_getEncodings(&h_, &names, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[1], "ISO-8859-1");
  freeTexts(names, count);
  char* name = nullptr;
  ASSERT_EQ(LOCL_getDefaultLocale(&h_, &name, nullptr), 0);
  EXPECT_STREQ(name, "en_US");
  meltrin_free(name);
  ASSERT_EQ(LOCL_getDefaultEncoding(&h_, &name, nullptr), 0);
  EXPECT_STREQ(name, "UTF-8");
  meltrin_free(name);
}

TEST_P(Services, TheProbesSessions) {
  using Open = int (*)(MeltrinServerHandle*, MeltrinSessionHandle*, MeltrinTicket*);
  using Close = int (*)(MeltrinSessionHandle*, MeltrinTicket*);
  // The sessions of three services open and close through the same pair of signatures.
  for (auto [open, close] : {std::pair<Open, Close>{ACCT_openSession, ACCT_closeSession},
                             std::pair<Open, Close>{FONT_openSession, FONT_closeSession},
                             std::pair<Open, Close>{JOBM_openSession, JOBM_closeSession}}) {
    MeltrinSessionHandle session{};
    ASSERT_EQ(open(&h_, &session, nullptr), 0);
    EXPECT_EQ(close(&session, nullptr), 0);
  }
  MeltrinSessionHandle session{};
  // The download session opens with five strings through the blocking entry point and records the
  // connection like the others. DL_cancel on it then returns 0.
  ASSERT_EQ(trpc_physical_trpc_blocking_DL_openSession(&h_, "a", "b", "c", "d", "e", &session, nullptr), 0);
  EXPECT_EQ(session.connection, &h_);
  EXPECT_EQ(DL_cancel(&session, nullptr), 0);
}

// Each test runs at versions 12, 10 and 6, named v12, v10 and v6.
INSTANTIATE_TEST_SUITE_P(Versions, Services, ::testing::Values(12, 10, 6),
                         [](const ::testing::TestParamInfo<int>& i) { return "v" + std::to_string(i.param); });

// Requests as the server received them, at version 12 where items without
// "#" travel in clear.
class Requests : public ClientTest {
 protected:
  void SetUp() override {
    start();
    ASSERT_EQ(connect(), 0);
  }
  // Returns the server's last logged call of an operation. If there is none, it fails the test and
  // returns an empty LoggedCall.
  printserver::LoggedCall last(const std::string& operation) {
    auto calls = callsOf(operation);
    EXPECT_FALSE(calls.empty()) << operation;
    return calls.empty() ? printserver::LoggedCall{} : calls.back();
  }
};

TEST_F(Requests, WireOrderAndServiceVersions) {
  int32_t count = 0;
  char** names = nullptr;
  // The request announces each output pointer with a marker, 9 when it is given and 0 when it is
  // null. Here the count is given and the names pointer is null, giving 9, 0.
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, nullptr, &count, nullptr), 0);
  EXPECT_EQ(last("DEV_getPrettyDeviceNameList").payload, (Bytes{9, 0})) << "count marker, then names marker";

  MeltrinSessionHandle session{};
  ASSERT_EQ(ATTR_openSession(&h_, &session, nullptr), 0);
  auto open = last("ATTR_openSession");
  // The opening sends the user "guest" with an empty password, password first, under service
  // version 2.4.
  EXPECT_EQ(open.items[1].text, "") << "password before user";
  EXPECT_EQ(open.items[2].text, "guest");
  EXPECT_EQ(open.major, 2);
  EXPECT_EQ(open.minor, 4);

  char** values = nullptr;
  int32_t* numbers = nullptr;
  // The request carries the three output markers, the tagged name, the device as four bytes, and
  // then the session id. Only the id's low byte is expected, so this expectation holds only while
  // the id is below 256.
  ASSERT_EQ(ATTR_getAttributeValues(&session, 1, "ab", &values, &numbers, &count, nullptr), -1);
  Bytes expected = {9, 9, 9, 5, 'a', 'b', 0, 0, 0, 0, 1, 0, 0, 0, static_cast<uint8_t>(session.session_id)};
  EXPECT_EQ(last("ATTR_getAttributeValues").payload, expected)
      << "count, numbers, values markers, the name, the device, the session";

  char* first = nullptr;
  // Markers run in reverse order of the arguments: second (null, so 0), then first (9), then
  // device 1.
  ASSERT_EQ(DEV_getMessages(&h_, 1, &first, nullptr, nullptr), 0);
  EXPECT_EQ(last("DEV_getMessages").payload, (Bytes{0, 9, 0, 0, 0, 1})) << "second marker, first marker, device";
  EXPECT_EQ(first, nullptr);

  char** keys = nullptr;
  // A null values pointer puts marker 0 between the count marker and the keys marker.
  ASSERT_EQ(FEAT_getFeatureList(&h_, &keys, nullptr, &count, nullptr), 0);
  EXPECT_EQ(last("FEAT_getFeatureList").payload, (Bytes{9, 0, 9})) << "count, values, keys";
  freeTexts(keys, count);

  struct Version {
    const char* operation;
    int major, minor;
  };
  // Each operation goes out under its own service version.
  for (const Version& v : {Version{"DEV_getMessages", 1, 18}, Version{"FEAT_getFeatureList", 2, 0},
                           Version{"DEV_getPrettyDeviceNameList", 1, 18}}) {
    EXPECT_EQ(last(v.operation).major, v.major) << v.operation;
    EXPECT_EQ(last(v.operation).minor, v.minor) << v.operation;
  }
  (void)names;
}

// The layers between the caller and the wire.
class CallPath : public ClientTest {
 protected:
  // The device's first status message through a call of its own on h_, or
  // the call's failure.
  std::string FirstMessage() {
    char* first = nullptr;
    char* second = nullptr;
    const int result = DEV_getMessages(&h_, 0, &first, &second, nullptr);
    // A failure is turned into text carrying its code, so a comparison shows it; a null first
    // message becomes an empty string.
    std::string message = result != 0 ? "(failed " + std::to_string(result) + ")" : first != nullptr ? first : "";
    meltrin_free(first);
    meltrin_free(second);
    return message;
  }
};

TEST_F(CallPath, WithATicketTheCallReturnsAtOnce) {
  // The server sends three progress messages before each reply.
  startWith([](printserver::PrintServerConfig& c) { c.progressMessages = 3; });
  ASSERT_EQ(connect(), 0);
  MeltrinTicket ticket{};
  char** names = nullptr;
  int32_t count = 0;
  // With a ticket, the call returns 0 at once and records the server in the ticket; the call's
  // outcome is then read from the ticket.
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, &ticket), 0);
  EXPECT_EQ(ticket.server, &h_);
  EXPECT_EQ(NB_block(&ticket), 0);
  float progress = 0;
  int32_t steps = 0, result = -1;
  // After NB_block, the check reports result 0, progress 100 and four steps.
  EXPECT_EQ(NB_checkTicket(&ticket, &progress, &steps, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(steps, 4) << "three progress messages reached the one-hop call's ticket, then its end";
  EXPECT_EQ(NB_destroy(&ticket), 0);
  EXPECT_EQ(count, 2);
  freeTexts(names, count);

  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 0, &first, &second, &ticket), 0);
  // The combined wait, check and destroy takes null for any value that is not wanted, here the
  // progress.
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, &steps, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(steps, 1) << "a two-hop call's progress goes to its inner ticket";
  EXPECT_STREQ(first, "Ready");
  meltrin_free(first);
  meltrin_free(second);
}

TEST_F(CallPath, RecordChecks) {
  start();
  ASSERT_EQ(connect(), 0);
  int32_t count = 7;
  MeltrinServerHandle copy = h_;  // its self pointer names the original
  copy.operation = "none";
  // The copy fails the handle check before anything else is done: the operation name is not
  // written and count stays 7.
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&copy, nullptr, &count, nullptr), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_STREQ(copy.operation, "none") << "no name recorded";
  EXPECT_EQ(DEV_getNumDevices(&copy, &count, nullptr), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(DEV_getPrettyDeviceNameList(nullptr, nullptr, &count, nullptr), MELTRIN_ERR_BAD_HANDLE);
  // A session with no connection fails the check as well.
  MeltrinSessionHandle orphan{5, nullptr};
  EXPECT_EQ(ATTR_closeSession(&orphan, nullptr), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(ATTR_closeSession(nullptr, nullptr), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(count, 7);
  // Freeing a null record with null handles succeeds.
  EXPECT_EQ(DEV_freeInfo(nullptr, nullptr, nullptr), 0);
  // A valid handle records the operation name even for a free call.
  EXPECT_EQ(SERVER_freeInfo(&h_, nullptr, nullptr), 0);
  EXPECT_STREQ(h_.operation, "SERVER_freeInfo");
  MeltrinTicket ticket{nullptr, &h_};
  // A failed handle check leaves a given ticket's server field as it was.
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&copy, nullptr, &count, &ticket), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(ticket.server, &h_) << "a failed check touches no ticket";
}

TEST_F(CallPath, BridgeStatesOfADirectRecord) {
  start();
  ASSERT_EQ(connect(), 0);
  // calls() counts the exchanges the server saw, so the test can later show that none took place.
  int before = calls();
  int32_t count = 7;
  // With bridge state -1, routing fails with MELTRIN_ERR_NO_SERVER after the ticket's server has
  // been cleared. Checking that ticket then returns -1.
  h_.bridge_state = -1;
  MeltrinTicket ticket{nullptr, &h_};
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, nullptr, &count, &ticket), MELTRIN_ERR_NO_SERVER);
  EXPECT_EQ(ticket.server, nullptr) << "cleared before the routing failed";
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, nullptr), -1) << "nothing started";
  h_.bridge_state = 1;  // bridged, but the bridge flag is clear
  EXPECT_EQ(DEV_getMessages(&h_, 0, nullptr, nullptr, nullptr), MELTRIN_ERR_UNSUPPORTED);
  EXPECT_EQ(calls(), before) << "no exchange";
  // Back at state 0, the direct path works again.
  h_.bridge_state = 0;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 2);
}

using Run = std::function<std::optional<int32_t>(const std::vector<printserver::Item>&, printserver::ReplyWriter&,
                                                 printserver::CallContext&)>;

TEST_F(CallPath, RepliesThatCarryLessThanTheFormat) {
  startWith([](printserver::PrintServerConfig& c) {
    // The name-list reply comes from replyingLength(0). The messages reply carries a number and
    // one text where two texts are due.
    c.handlers["DEV_getPrettyDeviceNameList"].run = testing_client::replyingLength(0);
    c.handlers["DEV_getMessages"].run = [](const auto&, printserver::ReplyWriter& out, auto&) {
      out.number(0).text("second");  // the first message is missing
      return std::optional<int32_t>();
    };
  });
  ASSERT_EQ(connect(), 0);
  char** names = reinterpret_cast<char**>(0x1);
  int32_t count = 77;
  // This reply returns 0 yet writes neither the count nor the names.
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0);
  EXPECT_EQ(count, 77) << "nothing written";
  EXPECT_EQ(names, reinterpret_cast<char**>(0x1));

  char* first = nullptr;
  char* second = nullptr;
  // A reply short of the format fails with MELTRIN_ERR_NO_SERVER and leaves the outputs untouched.
  // It also ends the connection, so the next call gets MELTRIN_ERR_NOT_ALIVE.
  EXPECT_EQ(DEV_getMessages(&h_, 0, &first, &second, nullptr), MELTRIN_ERR_NO_SERVER);
  EXPECT_EQ(second, nullptr) << "a reply that does not decode writes nothing";
  EXPECT_EQ(DEV_getMessages(&h_, 0, &first, &second, nullptr), MELTRIN_ERR_NOT_ALIVE)
      << "and its connection carries no further call";
}

TEST_F(CallPath, ASessionOpeningRecordsTheConnectionWhateverTheServerSays) {
  startWith([](printserver::PrintServerConfig& c) {
    c.handlers["ATTR_openSession"].run = testing_client::replyingCode(-5);
  });
  ASSERT_EQ(connect(), 0);
  // The session starts with id 42 and no connection.
  MeltrinSessionHandle session{42, nullptr};
  // The server's -5 is returned. The connection is recorded anyway, and the id is not overwritten.
  EXPECT_EQ(ATTR_openSession(&h_, &session, nullptr), -5);
  EXPECT_EQ(session.connection, &h_);
  EXPECT_EQ(session.session_id, 42);
}

TEST_F(CallPath, AFailedExchangeCountsNoDevice) {
  // The server closes the connection after its first call.
  startWith([](printserver::PrintServerConfig& c) { c.closeAfterCalls = 1; });
  ASSERT_EQ(connect(), 0);
  int32_t count = -1;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 2);
  // The second count call still returns 0 but reports no device, and the call after it finds the
  // connection dead.
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0) << "the server closed the connection";
  EXPECT_EQ(count, 0);
  char** names = nullptr;
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), MELTRIN_ERR_NOT_ALIVE);
}

TEST_F(CallPath, TheDeviceCountIsTheServersAnswerAsItStands) {
  // The counter is held in a shared_ptr, so the test and every copy of the handler update one
  // count.
  auto calls = std::make_shared<int>(0);
  startWith([calls](printserver::PrintServerConfig& c) {
    c.handlers["DEV_getNumDevices"].run = [calls](const auto&, printserver::ReplyWriter& out, auto&) {
      if (++*calls == 1) {
        out.number(-4);
      } else {
        // Three bytes cannot hold a four-byte count.
        for (uint8_t b : {0, 0, 7}) out.tag(b);  // too short for the count
      }
      return std::optional<int32_t>();
    };
  });
  ASSERT_EQ(connect(), 0);
  int32_t count = 0;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, -4) << "a negative count is stored as answered";
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 0) << "a reply without a whole count counts no device";
}

// A reply code of the server that maps to a failure of the client's own
// (-95 to -9) is still the server's answer: the next call goes out.
TEST_F(CallPath, AServersOwnFailureCodeLeavesTheConnectionAlive) {
  startWith([](printserver::PrintServerConfig& c) {
    // The server answers SERVER_getInfo with -95, which the client returns as
    // MELTRIN_ERR_NO_SERVER.
    c.handlers["SERVER_getInfo"].run = testing_client::replyingLength(-95);
  });
  ASSERT_EQ(connect(), 0);
  MeltrinServerInfo* info = nullptr;
  EXPECT_EQ(SERVER_getInfo(&h_, &info, nullptr), MELTRIN_ERR_NO_SERVER);
  char** names = nullptr;
  int32_t count = 0;
  // The next call goes out and succeeds, so the connection stayed alive.
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0);
  EXPECT_EQ(count, 2);
  freeTexts(names, count);
}

// From version 5 to 9 the keepalive and the requests go through the same
// outgoing keystream: a request's keystream position is read, and the
// request encoded and sent, under the call lock the keepalive takes too (a
// race the thread sanitizer reports otherwise).
TEST_F(CallPath, KeepalivesAndRequestsTakeTurnsOnTheKeystream) {
  // Sets a keepalive every millisecond; the old timing is restored when the test ends.
  testing_wire::ScopedTiming often([](trpc_timing& t) { t.keepalive_ms = 1; });
  start();
  // Version 7 lies in the shared-keystream range and version 11 above it; each version gets a
  // connection of its own.
  for (int version : {7, 11}) {
    ASSERT_EQ(connect("trpc", version), 0);
    // At least 200 calls, and on until keepalives came between them (the
    // keepalive may be in a longer wait when the calls begin).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // keepalivesIdle is counted per version. The loop runs at least 200 calls, then keeps going
    // until three keepalives have been seen at that version or ten seconds have passed.
    for (int i = 0; i < 200 || (server_->stats().keepalivesIdle[version] < 3 &&
                                std::chrono::steady_clock::now() < deadline);
         ++i) {
      char** names = nullptr;
      int32_t count = 0;
      ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0) << version << ": call " << i;
      freeTexts(names, count);
    }
    EXPECT_GT(server_->stats().keepalivesIdle[version], 0) << version;
    // Disconnecting lets the next version connect afresh on h_.
    ASSERT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  }
}

// A caller that waits for its one-hop call serves the connection's queue
// itself when nobody does, else waits its turn: from many threads at once,
// behind a call a worker serves, every caller gets its own answer and the
// stream stays in step.
TEST_F(CallPath, OneHopCallsFromManyThreadsShareTheQueue) {
  start();
  ASSERT_EQ(connect(), 0);
  // A call with a ticket stays in flight while the threads make calls without one.
  MeltrinTicket early{};
  MeltrinDeviceInfo* info = nullptr;
  ASSERT_EQ(DEV_getInfo(&h_, 0, &info, &early), 0);
  // Six threads make 30 calls each, 180 in all, which the server's log must match below.
  constexpr int kThreads = 6, kCalls = 30;
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        char** names = nullptr;
        int32_t count = 0;
        // A failed call, a count of zero or less, or a null list each counts as a failure.
        // freeTexts runs either way.
        if (DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr) != 0 || count <= 0 || names == nullptr) {
          ++failures;
        }
        freeTexts(names, count);
      }
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(failures.load(), 0);
  int32_t result = -1;
  // The early call finished with result 0 alongside the others.
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&early, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DEV_freeInfo(&h_, info, nullptr), 0);
  // Exactly 180 name-list calls reached the server, none lost or repeated.
  EXPECT_EQ(callsOf("DEV_getPrettyDeviceNameList").size(), size_t{kThreads * kCalls});
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0) << "nobody serves the queue any more";
}

// A caller that waits for its call runs it on its own thread, a two-hop
// call's public half as well as its exchange: with every pool worker held
// by other calls, calls without a ticket still run, and no worker is made.
TEST_F(CallPath, ACallerThatWaitsNeedsNoWorker) {
  start();
  ASSERT_EQ(connect(), 0);
  // Lets the test hold each pool worker until it opens the gate.
  struct Held {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> started{0};
  } held;
  // Each held task counts its start, then waits on the mutex until open is set.
  auto hold = [](void* arg) {
    auto* h = static_cast<Held*>(arg);
    ++h->started;
    std::unique_lock<std::mutex> lock(h->mutex);
    h->cv.wait(lock, [h] { return h->open; });
    return 0;
  };
  // Spawning one held task per idle worker leaves the pool with no idle worker.
  const nb_pool_census before = nb_census();
  std::vector<MeltrinTicket> tickets(static_cast<size_t>(before.idle));
  for (MeltrinTicket& t : tickets) ASSERT_EQ(trpc_nb_spawn(&t, hold, &held, TRPC_SPAWN_POOL), 0);
  // Waits up to 6000 times 5 ms for every held task to start.
  for (int i = 0; i < 6000 && held.started < before.idle; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(held.started.load(), before.idle);

  // Three rounds of a two-hop call (FirstMessage) and a one-hop call, all made without tickets.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FirstMessage(), "Ready");
    char** names = nullptr;
    int32_t count = 0;
    EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    freeTexts(names, count);
  }
  const nb_pool_census during = nb_census();
  // The pool size is unchanged and no worker is idle, so the calls ran on the test's own thread.
  EXPECT_EQ(during.permanent + during.extra, before.permanent + before.extra) << "no worker was made";
  EXPECT_EQ(during.idle, 0);

  {
    // open is set under the mutex so that no waiter misses the change between its check and its
    // wait.
    std::lock_guard<std::mutex> lock(held.mutex);
    held.open = true;
  }
  held.cv.notify_all();
  // Each held task then ends, and its ticket is destroyed.
  for (MeltrinTicket& t : tickets) EXPECT_EQ(NB_destroy(&t), 0);
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
}

TEST_F(CallPath, CancellingQueuedAndRunningCalls) {
  // Every reply is delayed by 2 s, so the second call waits in the queue behind the first.
  startWith([](printserver::PrintServerConfig& c) { c.replyDelayMs = 2000; });
  ASSERT_EQ(connect(), 0);
  MeltrinTicket slow{}, queued{};
  MeltrinDeviceInfo* info = nullptr;
  char** names = nullptr;
  int32_t count = 0;
  ASSERT_EQ(DEV_getInfo(&h_, 0, &info, &slow), 0);
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, &queued), 0);
  // Cancelling the queued call ends it with MELTRIN_ERR_CANCELLED, while the slow call still
  // completes with 0.
  EXPECT_EQ(NB_cancel(&queued), 0);
  int32_t result = 0;
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&queued, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&slow, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DEV_freeInfo(&h_, info, nullptr), 0);
  EXPECT_TRUE(callsOf("DEV_getPrettyDeviceNameList").empty()) << "the cancelled call sent nothing";

  // A two-hop call's cancel reaches the exchange it runs under its inner
  // ticket, so that its caller gets control back.
  MeltrinTicket twoHop{};
  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 0, &first, &second, &twoHop), 0);
  // Waits until the server has logged the exchange, so the cancel reaches a running call.
  ASSERT_TRUE(awaitCalls("DEV_getMessages"));
  EXPECT_EQ(NB_cancel(&twoHop), 0);
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&twoHop, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED) << "the server ended the exchange on the cancel marker";
  EXPECT_EQ(first, nullptr);
  // The server counted exactly one cancel.
  EXPECT_EQ(server_->stats().cancels, 1);
  EXPECT_EQ(FirstMessage(), "Ready") << "the server's -1027 left the connection alive";
}

// A call cancelled while it waits behind a slow one sends nothing and
// leaves the connection's keystreams as they were: from version 10 the
// request's items are encrypted with the outgoing item keystream as it is
// encoded, at 12 only the secret ones (the password check's), so the calls
// after it still reach the server whole.
TEST_F(CallPath, ACallCancelledInTheQueueLeavesTheKeystreamsInStep) {
  // Only SERVER_getInfo is delayed, by 500 ms, to hold the queue.
  startWith([](printserver::PrintServerConfig& c) { c.operationDelayMs["SERVER_getInfo"] = 500; });
  for (int version : {10, 11, 12}) {
    SCOPED_TRACE(version);
    ASSERT_EQ(connect("trpc", version), 0);
    ASSERT_EQ(h_.version, version);
    // Counts the password checks logged so far, so only new ones are compared.
    const size_t checks = callsOf("AUTH_verifyPassword").size();
    MeltrinTicket slow{}, queued{};
    MeltrinServerInfo* info = nullptr;
    ASSERT_EQ(SERVER_getInfo(&h_, &info, &slow), 0);
    // The server's log keeps the calls of every connection, so this slow call is the first, second
    // and third for versions 10, 11 and 12: version - 9.
    ASSERT_TRUE(awaitCalls("SERVER_getInfo", size_t(version - 9)));
    // The password check waits behind the slow call and is cancelled while still queued.
    ASSERT_EQ(AUTH_verifyPassword(&h_, "admin", "s3cret", &queued), 0);
    EXPECT_EQ(NB_cancel(&queued), 0);
    int32_t result = 0;
    EXPECT_EQ(nb_wait_check_progress_and_destroy(&queued, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, MELTRIN_ERR_CANCELLED);
    EXPECT_EQ(nb_wait_check_progress_and_destroy(&slow, nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SERVER_freeInfo(&h_, info, nullptr), 0);
    EXPECT_EQ(callsOf("AUTH_verifyPassword").size(), checks) << "the cancelled call sent nothing";

    // A new check with the same password succeeds, so both ends' keystreams still agree.
    EXPECT_EQ(AUTH_verifyPassword(&h_, "admin", "s3cret", nullptr), 0) << "the next call's items decrypt";
    EXPECT_EQ(FirstMessage(), "Ready");
    ASSERT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  }
}

TEST_F(CallPath, CancellingARunningOneHopCall) {
  startWith([](printserver::PrintServerConfig& c) { c.replyDelayMs = 2000; });
  ASSERT_EQ(connect(), 0);
  MeltrinTicket ticket{};
  MeltrinServerInfo* info = nullptr;
  // The reply is delayed by 2 s, so the call is still running at the server when it is cancelled.
  ASSERT_EQ(SERVER_getInfo(&h_, &info, &ticket), 0);
  ASSERT_TRUE(awaitCalls("SERVER_getInfo"));
  EXPECT_EQ(NB_cancel(&ticket), 0);
  int32_t result = 0;
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, MELTRIN_ERR_CANCELLED) << "the server ended the call on the cancel marker";
  // The cancelled call writes no info record.
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(server_->stats().cancels, 1);
}

}  // namespace
