/*
 * Drives the client transport against a local print server from the testing_wire helpers. It
 * covers connection setup (banner search, the server's key-exchange numbers and version
 * negotiation), reply framing and its failure codes, progress messages, cancels, time-outs,
 * keepalives and connection id records. Tests start a server with a PrintServerConfig, open
 * connections at a requested version with connect, and make calls through echo and code;
 * ScopedTiming shortens the transport's waits within a test. Tests that loop over cases need a
 * fresh server for each case, so they call TearDown and clear ids_ before the next start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "client/api/connection_state.h"
#include "client/api/scrambler_seed.h"
#include "wire_helpers.h"

namespace {

using testing_wire::code;
using testing_wire::Connection;
using testing_wire::Echo;
using testing_wire::echo;
using testing_wire::FakeTicket;
using testing_wire::ScopedTiming;

class Transport : public testing_wire::ServerTest {};

TEST_F(Transport, BannerMayFollowOtherBytesButNotBreakLate) {
  struct Case {
    const char* banner;
    int result;  // >= 0: connected
  } cases[] = {{"Meltrin print server trpc : ", 0}, {"trpxtrpc : ", 0}, {"trpc :x", TRPC_SETUP_NO_BANNER}};
  // The banner may follow other bytes, even a false start of the marker, but one that breaks after
  // "trpc :" must fail with TRPC_SETUP_NO_BANNER.
  for (const Case& c : cases) {
    printserver::PrintServerConfig config;
    config.banner = c.banner;
    start(config);
    Connection conn = connect(-1);
    if (c.result == 0) {
      EXPECT_GE(conn.id, 0) << c.banner;
    } else {
      EXPECT_EQ(conn.id, c.result) << c.banner;
    }
    // Each case needs its own server, so the loop tears down and clears ids_ by hand before the
    // next start.
    TearDown();
    ids_.clear();
  }
}

TEST_F(Transport, UnresolvableHostAndRefusedPort) {
  int version = -1;
  // An empty, null or 300-character host must fail name resolution; the refused port is one that a
  // stopped server has just released.
  EXPECT_EQ(meltrin_trpc_io_initialize("", 1, &version, 1), TRPC_SETUP_UNRESOLVED);
  EXPECT_EQ(meltrin_trpc_io_initialize(nullptr, 1, &version, 1), TRPC_SETUP_UNRESOLVED);
  EXPECT_EQ(meltrin_trpc_io_initialize(std::string(300, 'a').c_str(), 1, &version, 1), TRPC_SETUP_UNRESOLVED);
  start();
  int port = server_->port();
  server_->stop();
  EXPECT_EQ(meltrin_trpc_io_initialize("127.0.0.1", port, &version, 1), TRPC_SETUP_FAILED);
}

TEST_F(Transport, ServerNumbersOutOfRangeFailTheSetUp) {
  const char* numbers[] = {
      "5/a/3/",                   // even modulus
      "b/b/3/",                   // g not below p
      "1/b/3/",                   // g of 1
      "5/b/a/",                   // B = p - 1
      "5/b/1/",                   // B of 1
      "5/8000000000000001/3/",    // modulus not below 2^63
      "5/10000000000000001/3/",   // 17 digits
      "5//3/",                    // empty
      "5/zz/3/",                  // not hexadecimal
  };
  for (const char* n : numbers) {
    printserver::PrintServerConfig config;
    config.keys.rawNumbers = n;
    start(config);
    // Every malformed set of server numbers must make the setup fail.
    EXPECT_EQ(connect(-1, 2).id, TRPC_SETUP_FAILED) << n;
    TearDown();
  }
}

TEST_F(Transport, VersionAnswers) {
  struct Case {
    int32_t answer;
    int version;
  } cases[] = {{-102806, 6}, {-102800, 1}, {-102812, 12}, {-102813, 1}, {-7, 1}};
  for (const Case& c : cases) {
    printserver::PrintServerConfig config;
    config.versionAnswer = c.answer;
    start(config);
    Connection conn = connect(-1);
    ASSERT_GE(conn.id, 0) << c.answer;
    EXPECT_EQ(conn.version, c.version) << c.answer;
    Echo e;
    EXPECT_EQ(echo(conn, 5, "x", "y", &e), 0) << c.answer;
    EXPECT_EQ(e.number, 5);
    // The in-state must exist exactly from version 5 on.
    EXPECT_EQ(meltrin_get_fish_state_in(conn.id) != nullptr, c.version >= 5) << c.answer;
    TearDown();
    ids_.clear();
  }
}

TEST_F(Transport, SilenceOnTheVersionRequestGivesMinus28AndVersionZeroStillConnects) {
  // A second_ms of 100 shortens the wait on the silent server; asking for version 0 must still
  // connect, at version 0.
  ScopedTiming fast([](trpc_timing& t) { t.second_ms = 100; });
  printserver::PrintServerConfig config;
  config.answerVersion = false;
  start(config);
  EXPECT_EQ(connect(-1, 2).id, TRPC_SETUP_NO_VERSION);
  Connection zero = connect(0, 2);
  ASSERT_GE(zero.id, 0);
  EXPECT_EQ(zero.version, 0);
  EXPECT_EQ(meltrin_get_fish_state_out(zero.id), nullptr) << "version 0 keeps the scramblers";
  Echo e;
  EXPECT_EQ(echo(zero, 9, "plain", nullptr, &e), 0);
  EXPECT_STREQ(e.text, "plain");
  EXPECT_EQ(e.secret, nullptr);
}

printserver::PrintServerConfig rawReply(const std::string& bytes, bool close = false) {
  // Makes the server send bytes verbatim as the reply picked by rawReplyCall, and close the
  // connection after it when close is set.
  printserver::PrintServerConfig config;
  config.rawReplyCall = 1;
  config.rawReply = bytes;
  config.closeAfterRawReply = close;
  return config;
}

TEST_F(Transport, ReplyLengthLimitsAndCodes) {
  struct Case {
    std::string reply;
    int result;
  } cases[] = {
      {"[trpc_reply_v2]/" + std::string(60, '0') + "5/abcde", 5},
      {"[trpc_reply_v2]/" + std::string(61, '0') + "5/abcde", TRPC_LONG_LENGTH},
      {"[trpc_reply_v2]/0/", 0},
      {"[trpc_reply_v2]/-7246/", -7246},
  };
  // The length text of 60 zeros and a 5 is 61 characters and is still read; 61 zeros make 62
  // characters and give TRPC_LONG_LENGTH.
  for (const Case& c : cases) {
    start(rawReply(c.reply));
    Connection conn = connect(12);
    // The reply pointer starts as a non-null dummy, so the test can see the call set it to nullptr
    // when there is no payload.
    uint8_t* reply = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(code(conn, 0, &reply), c.result) << c.reply;
    if (c.result == 5) {
      ASSERT_NE(reply, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 5), "abcde");
    } else {
      EXPECT_EQ(reply, nullptr) << c.reply;
    }
    meltrin_core_free(reply);
    TearDown();
    ids_.clear();
  }
}

TEST_F(Transport, MalformedRepliesFailCleanlyAndEndTheConnection) {
  // Short per-byte and payload waits make the silent cases end quickly.
  ScopedTiming fast([](trpc_timing& t) { t.length_byte_ms = 200; t.payload_ms = 200; });
  struct Case {
    const char* what;
    std::string reply;
    bool close;
    int result;
  } cases[] = {
      {"unknown header", "[trpc_reply_v3]/5/abcde", false, TRPC_BAD_REPLY_HEADER},
      {"letters in the length", "[trpc_reply_v2]/5x/abcde", false, TRPC_BAD_LENGTH},
      {"empty length", "[trpc_reply_v2]//", false, TRPC_BAD_LENGTH},
      {"length beyond 32 bits", "[trpc_reply_v2]/99999999999/", false, TRPC_BAD_LENGTH},
      {"payload above 16 MiB", "[trpc_reply_v2]/16777217/", false, TRPC_NO_PAYLOAD_MEMORY},
      {"short payload, then closed", "[trpc_reply_v2]/10/abc", true, TRPC_SHORT_PAYLOAD},
      {"short payload, then silent", "[trpc_reply_v2]/10/abc", false, TRPC_SHORT_PAYLOAD},
      {"length cut off", "[trpc_reply_v2]/12", true, TRPC_UNREADABLE_LENGTH},
      {"length never ends", "[trpc_reply_v2]/12", false, TRPC_UNREADABLE_LENGTH},
      {"header cut off", "[trpc_rep", true, TRPC_READ_ERROR},
  };
  for (const Case& c : cases) {
    start(rawReply(c.reply, c.close));
    Connection conn = connect(12);
    uint8_t* reply = nullptr;
    EXPECT_EQ(code(conn, 0, &reply), c.result) << c.what;
    EXPECT_EQ(reply, nullptr) << c.what;
    // Every malformed reply ends the connection: the next call reports TRPC_NOT_ALIVE, which maps
    // to -10 for the caller.
    EXPECT_EQ(code(conn, 0, &reply), TRPC_NOT_ALIVE) << c.what;
    EXPECT_EQ(meltrin_client_trpc_map_return_codes(TRPC_NOT_ALIVE), -10);
    TearDown();
    ids_.clear();
  }
}

// However the bytes come (whole, or in pieces that split the header, its
// length and the payload), a reply is read whole and nothing of the message
// after it: that one answers the next call, and the stream stays in step,
// also where the server's bytes are encrypted.
TEST_F(Transport, RepliesInAnyPiecesLeaveTheNextMessageInTheStream) {
  // The bytes hold a progress message, a reply with the 5-byte payload abcde, and then a whole
  // second reply of -77.
  const std::string bytes = "[trpc_progress]/0/[trpc_reply_v2]/5/abcde[trpc_reply_v2]/-77/";
  for (int version : {7, 12}) {
    // Piece sizes 1, 7 and 17 split the header, the length and the payload at different points; 0
    // is tried as well.
    for (int piece : {0, 1, 7, 17}) {
      printserver::PrintServerConfig config = rawReply(bytes);
      config.rawReplyPieceBytes = piece;
      config.rawReplyPauseMs = 2;
      start(config);
      Connection conn = connect(version);
      const std::string what = std::to_string(version) + "/" + std::to_string(piece);
      uint8_t* reply = nullptr;
      ASSERT_EQ(code(conn, 0, &reply), 5) << what;
      ASSERT_NE(reply, nullptr) << what;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 5), "abcde") << what;
      meltrin_core_free(reply);
      reply = nullptr;
      // Each later call reads one message behind: the second call gets the leftover -77, and the
      // third gets the server's own answer to the second call's code -5.
      EXPECT_EQ(code(conn, -5, &reply), -77) << what;
      EXPECT_EQ(code(conn, -9, &reply), -5) << what;
      EXPECT_EQ(reply, nullptr) << what;
      TearDown();
      ids_.clear();
    }
  }
}

// The wait for the length text starts when the header has come, however
// long the header took.
TEST_F(Transport, TheLengthTextIsWaitedForFromTheHeadersArrival) {
  ScopedTiming perByte([](trpc_timing& t) { t.length_byte_ms = 1000; });
  printserver::PrintServerConfig config = rawReply("[trpc_reply_v2]/5/abcde");
  // Sixteen bytes is exactly "[trpc_reply_v2]/", so the length digits arrive 600 ms after the
  // header, within the length_byte_ms of 1000.
  config.rawReplyPieceBytes = 16;  // the header, then the rest
  config.rawReplyPauseMs = 600;
  start(config);
  Connection conn = connect(12);
  uint8_t* reply = nullptr;
  EXPECT_EQ(code(conn, 0, &reply), 5);
  meltrin_core_free(reply);
}

// A code the server sends as its reply length is its own result, also where
// it equals one of the reader's failure codes: the stream is in step, and
// the connection goes on.
TEST_F(Transport, TheServersOwnCodesNeverEndTheConnection) {
  start();
  Connection conn = connect(12);
  // After each code the reply pointer is cleared, and an echo on the same connection must still
  // succeed.
  for (int32_t c : {-90, -91, -92, -93, -94, -95, -96, -97, -98, -1027, -1030, -1035}) {
    uint8_t* reply = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(code(conn, c, &reply), c);
    EXPECT_EQ(reply, nullptr);
    Echo e;
    EXPECT_EQ(echo(conn, 3, "a", "b", &e), 0) << "after " << c;
    EXPECT_EQ(e.number, 3);
  }
}

TEST_F(Transport, ProgressMessagesReachTheTicketAndTheFinalReplyStillComes) {
  printserver::PrintServerConfig config;
  // The server sends two progress messages before each final reply.
  config.progressMessages = 2;
  start(config);
  for (int version : {3, 12}) {
    Connection conn = connect(version);
    FakeTicket ticket;
    Echo e;
    EXPECT_EQ(echo(conn, 1, "a", "b", &e, ticket.handle()), 0);
    EXPECT_STREQ(e.secret, "b");
    ASSERT_EQ(ticket.progress.size(), 2u) << version;
    // The first progress value must be 100/3 and the second entry's step count 1, at both version
    // 3 and version 12.
    EXPECT_FLOAT_EQ(ticket.progress[0].first, 100.0f / 3);
    EXPECT_EQ(ticket.progress[1].second, 1);
    Echo without;
    EXPECT_EQ(echo(conn, 2, "a", "b", &without), 0) << "progress without a ticket is dropped";
  }
}

TEST_F(Transport, MalformedProgressIsIgnored) {
  start(rawReply("[trpc_progress]/4/half[trpc_progress]/-3/[trpc_reply_v2]/0/"));
  Connection conn = connect(12);
  FakeTicket ticket;
  meltrin_fish* out_ks = meltrin_get_fish_state_out(conn.id);
  uint8_t* request = nullptr;
  // Builds the request by hand with the out keystream, so trpc_call can be given its start
  // position; the two malformed progress messages must leave the ticket's list empty.
  int n = trpc_sprintf(12, 0, out_ks, &request, "%n", 0);
  uint8_t* reply = nullptr;
  EXPECT_EQ(trpc_call(conn.id, "TEST_code", request, n, meltrin_fish_position(out_ks) - n, &reply, 12, 1, 0, 0, 0,
                      ticket.handle()),
            0);
  meltrin_core_free(request);
  EXPECT_TRUE(ticket.progress.empty());
}

TEST_F(Transport, CancelFromVersion4WritesTheMarkerAndTheServerEndsTheCall) {
  printserver::PrintServerConfig config;
  config.replyDelayMs = 5000;
  start(config);
  for (int version : {4, 8, 12}) {
    Connection conn = connect(version);
    FakeTicket ticket;
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ticket.cancel = true;
    });
    Echo e;
    // Cancelled, not answered: the reply was due only after five seconds.
    EXPECT_EQ(echo(conn, 1, "a", "b", &e, ticket.handle()), -103) << version;
    canceller.join();
    EXPECT_EQ(stats().cancels, 1) << version;
    TearDown();
    ids_.clear();
    // Restarting the server for each version keeps its cancel count at one per run.
    start(config);
  }
}

TEST_F(Transport, CancelBelowVersion4EndsTheReadAndTheConnection) {
  printserver::PrintServerConfig config;
  config.replyDelayMs = 3000;
  start(config);
  Connection conn = connect(3);
  ASSERT_EQ(conn.version, 3);
  FakeTicket ticket;
  ticket.cancel = true;
  ticket.delivered = false;
  // Delivered at the first check, before anything is sent.
  Echo e;
  EXPECT_EQ(echo(conn, 1, "a", "b", &e, ticket.handle()), -103);
  // The server must have seen no call.
  EXPECT_EQ(stats().calls, 0);
  FakeTicket later;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    later.cancel = true;
  });
  // A cancel that arrives mid-wait at version 3 ends the read and leaves the connection dead, so
  // the following call answers -10.
  EXPECT_EQ(echo(conn, 1, "a", "b", &e, later.handle()), -103);
  canceller.join();
  EXPECT_EQ(echo(conn, 1, "a", "b", &e), -10) << "the stream is no longer usable";
}

TEST_F(Transport, NoReplyInTimeWritesTheCancelMarkerAndEndsTheConnection) {
  ScopedTiming fast([](trpc_timing& t) { t.second_ms = 100; });
  printserver::PrintServerConfig config;
  config.replyDelayMs = 2000;
  start(config);
  Connection conn = connect(12);
  Echo e;
  // With second_ms 100, the one-second time-out ends in about 100 ms with -102, and the connection
  // is then dead.
  EXPECT_EQ(echo(conn, 1, "a", "b", &e, nullptr, 1), -102);
  EXPECT_EQ(echo(conn, 1, "a", "b", &e, nullptr, 1), -10);
}

// A call's time-out ends it in its time, whether the wait for the reply is
// made of looks that wait by themselves (a cancel poll fits in the time
// left) or of polls of the time left, and never before.
TEST_F(Transport, ATimeOutEndsTheCallInItsTimeWhateverTheCancelPoll) {
  struct Case {
    const char* what;
    void (*timing)(trpc_timing&);
  };
  const Case cases[] = {
      {"many cancel polls in the time-out", [](trpc_timing& t) { t.second_ms = 500; t.cancel_poll_ms = 20; }},
      {"one cancel poll, then less than one left", [](trpc_timing& t) { t.second_ms = 500; t.cancel_poll_ms = 300; }},
      {"a cancel poll longer than the time-out", [](trpc_timing& t) { t.second_ms = 500; t.cancel_poll_ms = 5000; }},
  };
  printserver::PrintServerConfig config;
  config.replyDelayMs = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTiming timing(c.timing);
    start(config);
    Connection conn = connect(12);
    Echo e;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(echo(conn, 1, "a", "b", &e, nullptr, 1), -102);
    const auto took = std::chrono::steady_clock::now() - before;
    // With second_ms 500, the one-second time-out lasts 500 ms; the call must take at least that
    // and end well before the 20 s reply.
    EXPECT_GE(took, std::chrono::milliseconds(500));
    EXPECT_LT(took, std::chrono::milliseconds(500 + 2000)) << "the reply was due only after 20 s";
    TearDown();
    ids_.clear();
  }
}

// Time-outs are seconds; the longest one an int holds is a long wait, not
// an overflow.
TEST_F(Transport, LongestTimeoutsInSeconds) {
  start();
  Connection conn;
  conn.version = 12;
  // INT32_MAX seconds is passed both for the setup and for the call, and each must still succeed
  // instead of timing out at once.
  conn.id = meltrin_trpc_io_initialize("127.0.0.1", server_->port(), &conn.version, INT32_MAX);
  ASSERT_GE(conn.id, 0);
  // Connected without the fixture's connect, so the id is added to ids_ by hand.
  ids_.push_back(conn.id);
  Echo e;
  EXPECT_EQ(echo(conn, 4, "a", "b", &e, nullptr, INT32_MAX), 0);
  EXPECT_EQ(e.number, 4);
}

TEST_F(Transport, KeystreamPositionLetsTheServerSkipAnUnsentRequest) {
  start();
  for (int version : {11, 12}) {
    Connection conn = connect(version);
    FakeTicket cancelled;
    cancelled.cancel = true;
    Echo e;
    // Encoded (the keystream moves on), refused before sending.
    EXPECT_EQ(echo(conn, 1, "lost", "lost", &e, cancelled.handle()), -103);
    EXPECT_EQ(echo(conn, 2, "kept", "kept", &e), 0);
    EXPECT_STREQ(e.secret, "kept");
  }
  // One skip for each version, from the two cancelled requests.
  EXPECT_EQ(stats().positionSkips, 2);
}

TEST_F(Transport, KeepaliveGoesToIdleConnectionsFromVersion3Only) {
  start();
  Connection old = connect(2);
  Connection idle = connect(3);
  Connection modern = connect(12);
  ASSERT_GE(modern.id, 0);
  // Keepalives are expected to go out during this 400 ms of idleness.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The next call makes the server read what came before it.
  Echo e;
  for (const Connection& c : {old, idle, modern}) EXPECT_EQ(echo(c, 1, "a", "b", &e), 0) << c.version;
  printserver::PrintServerStats s = stats();
  // keepalivesIdle is indexed by connection version: none for version 2, some for versions 3 and
  // 12.
  EXPECT_EQ(s.keepalivesIdle[2], 0);
  EXPECT_GT(s.keepalivesIdle[3], 0);
  EXPECT_GT(s.keepalivesIdle[12], 0);
}

TEST_F(Transport, KeepaliveSkipsAConnectionBusyWithACall) {
  printserver::PrintServerConfig config;
  config.replyDelayMs = 500;
  start(config);
  Connection conn = connect(12);
  Echo e;
  EXPECT_EQ(echo(conn, 1, "a", "b", &e), 0);
  // A 500 ms call on the only connection must see no keepalive counted as arriving while it was
  // busy.
  EXPECT_EQ(stats().keepalivesBusy, 0);
}

TEST_F(Transport, ServerClosingAfterACallGivesAReadError) {
  printserver::PrintServerConfig config;
  config.closeAfterCalls = 1;
  start(config);
  Connection conn = connect(12);
  Echo e;
  EXPECT_EQ(echo(conn, 1, "a", "b", &e), 0);
  // The server closed after the first call, so the second call reads an error, -9, and the third
  // finds the connection dead, -10.
  EXPECT_EQ(echo(conn, 1, "a", "b", &e), -9);
  EXPECT_EQ(echo(conn, 1, "a", "b", &e), -10);
}

TEST(TransportIds, NegativeIdsAndFreshIds) {
  uint8_t* reply = nullptr;
  EXPECT_EQ(trpc_call(-1, "X", nullptr, 0, 0, &reply, 12, 0, 0, 0, 0, nullptr), TRPC_NEGATIVE_ID);
  EXPECT_EQ(meltrin_lookup_connection_state(-2), nullptr);
  int a = meltrin_new_connection_id();
  int b = meltrin_new_connection_id();
  EXPECT_EQ(b, a + 1);
  // find must not create a state for a fresh id, while lookup creates one with version -1, no
  // socket, alive set and the scrambler seed, and returns the same record when called again.
  EXPECT_EQ(meltrin_find_connection_state(a), nullptr);
  trpc_connection_state* s = meltrin_lookup_connection_state(a);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->version, -1);
  EXPECT_EQ(s->socket, -1);
  EXPECT_EQ(s->alive, 1);
  EXPECT_EQ(s->scrambler_in, kMeltrinScramblerSeed);
  EXPECT_EQ(meltrin_lookup_connection_state(a), s);
  // Disconnect removes the state, so both find and the fish-state query return null.
  meltrin_trpc_io_disconnect(a);
  EXPECT_EQ(meltrin_find_connection_state(a), nullptr);
  EXPECT_EQ(meltrin_get_fish_state_in(a), nullptr);
}

}  // namespace
