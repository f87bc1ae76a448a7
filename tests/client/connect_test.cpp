// Connecting, probing, checking the password and disconnecting, against the
// simulated server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client_helpers.h"
#include "wire_helpers.h"

namespace {

using testing_client::ClientTest;

// Connect adds nothing to ClientTest; each test below uses its start/startWith, connect and
// callsOf helpers, the h_ record and the server_ it starts.
class Connect : public ClientTest {};

// A successful connect fills the record and a disconnect leaves every byte of it zero, so the
// cleared record no longer counts as a handle.
TEST_F(Connect, FillsTheRecordAndDisconnectZeroesIt) {
  start();
  ASSERT_EQ(connect(), 0);
  EXPECT_EQ(h_.self, &h_);
  EXPECT_STREQ(h_.name, "127.0.0.1");
  meltrin_hshx* extension = meltrin_get_hshx(&h_);
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(std::memcmp(h_.name + std::strlen(h_.name) + 1, "hshx", 4), 0);
  EXPECT_EQ(extension->type, nullptr);
  EXPECT_EQ(extension->in_use, 0);
  EXPECT_STREQ(h_.user, "guest");
  EXPECT_STREQ(h_.password, "");
  EXPECT_GE(h_.connection_id, 0);
  EXPECT_EQ(h_.version, 12);
  EXPECT_EQ(h_.encrypt_all, 0);
  EXPECT_EQ(h_.bridge_state, 0);
  EXPECT_EQ(h_.timeout, 0);

  // Once self is zero, the client treats the record as no handle at all, so a device call and even
  // a second disconnect answer MELTRIN_ERR_BAD_HANDLE.
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  const MeltrinServerHandle zero{};
  EXPECT_EQ(std::memcmp(&h_, &zero, sizeof h_), 0) << "every field is zero";
  int32_t count = -1;
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, nullptr, &count, nullptr), MELTRIN_ERR_BAD_HANDLE);
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), MELTRIN_ERR_BAD_HANDLE);
}

// With the server capped at 11, negotiation settles on 11, and the type string is kept exactly as
// given, case included.
TEST_F(Connect, TheTypeIsKeptAndBelowVersion12EveryItemIsEncrypted) {
  startWith([](printserver::PrintServerConfig& c) { c.maxVersion = 11; });
  ASSERT_EQ(connect("TrPc"), 0);
  EXPECT_STREQ(meltrin_get_hshx(&h_)->type, "TrPc");
  EXPECT_EQ(h_.version, 11);
  EXPECT_EQ(h_.encrypt_all, 1);
}

TEST_F(Connect, BadArguments) {
  start();
  // A null host is refused before any lookup is tried.
  EXPECT_EQ(INIT_connectToNonStandardServer(nullptr, nullptr, nullptr, nullptr, server_->port(), -1, 5, &h_, nullptr),
            MELTRIN_ERR_NO_HOST);
  // The .invalid top-level domain is reserved and never resolves, so this fails only after the
  // record has been reset for the attempt.
  EXPECT_EQ(INIT_connectToNonStandardServer("no.such.host.invalid", nullptr, nullptr, "trpc", server_->port(), -1, 5,
                                            &h_, nullptr),
            MELTRIN_ERR_NO_HOST);
  EXPECT_EQ(h_.self, &h_) << "the record was reset for the attempt";
  EXPECT_EQ(h_.connection_id, -1);
  // Because self points back at the record, this is a record without a connection
  // (MELTRIN_ERR_FAILED) and not a bad handle.
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), MELTRIN_ERR_FAILED) << "a record without a connection";
  EXPECT_EQ(INIT_connectToServer("127.0.0.1", nullptr, nullptr, nullptr, nullptr), MELTRIN_ERR_BAD_HANDLE)
      << "no record to fill";
  EXPECT_EQ(INIT_disconnectFromServer(nullptr, nullptr), MELTRIN_ERR_BAD_HANDLE);
}

TEST_F(Connect, AnOldServerNeedsTheTypeTrpc) {
  startWith([](printserver::PrintServerConfig& c) { c.maxVersion = 10; });
  // The failed connect must also remove the extension it attached, which the next line checks.
  EXPECT_EQ(connect(), MELTRIN_ERR_NO_SERVER) << "no type, version 10, no bridge library";
  EXPECT_EQ(meltrin_get_hshx(&h_), nullptr) << "dropped again";
  EXPECT_EQ(connect("trpc"), 0);
  EXPECT_EQ(h_.version, 10);
  int32_t count = 0;
  // The connection made with "trpc" works at version 10: the simulated server's default data
  // answers two devices.
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(Connect, ASilentVersionRequestIsRetriedWithoutNegotiation) {
  // The shorter timing keeps the wait on the unanswered version request short.
  testing_wire::ScopedTiming fast([](trpc_timing& t) { t.second_ms = 50; });
  startWith([](printserver::PrintServerConfig& c) { c.answerVersion = false; });
  ASSERT_EQ(connect("trpc"), 0);
  // No version was agreed, yet a later call still gets its answer, so the streams stayed in step;
  // the server never recorded a version either.
  EXPECT_EQ(h_.version, 0);
  char* locale = nullptr;
  EXPECT_EQ(LOCL_getDefaultLocale(&h_, &locale, nullptr), 0);
  EXPECT_STREQ(locale, "en_US");
  meltrin_free(locale);
  EXPECT_EQ(server_->stats().lastVersion, 0);
}

TEST_F(Connect, PasswordCheck) {
  start();
  MeltrinServerHandle other{};
  // The wrong password is refused, the extension is dropped, and exactly one check was sent,
  // password item before user item.
  EXPECT_EQ(connect(&other, nullptr, -1, "admin", "wrong"), MELTRIN_ERR_REFUSED);
  EXPECT_EQ(meltrin_get_hshx(&other), nullptr) << "refused and dropped";
  ASSERT_EQ(callsOf("AUTH_verifyPassword").size(), 1u);
  const auto items = callsOf("AUTH_verifyPassword")[0].items;
  EXPECT_EQ(items[0].text, "wrong") << "password first";
  EXPECT_EQ(items[1].text, "admin");

  // After a good check the record keeps the account, and its timeout is back to 0.
  ASSERT_EQ(connect(&h_, nullptr, -1, "admin", "s3cret"), 0);
  EXPECT_STREQ(h_.user, "admin");
  EXPECT_STREQ(h_.password, "s3cret");
  EXPECT_EQ(h_.timeout, 0) << "the 64 seconds were for the check alone";

  MeltrinServerHandle empty{};
  // An empty user skips the check, so the count stays at 2: one for "wrong" and one for "s3cret".
  ASSERT_EQ(connect(&empty, nullptr, -1, "", nullptr), 0);
  EXPECT_STREQ(empty.user, "") << "an empty user is kept and not checked";
  EXPECT_EQ(callsOf("AUTH_verifyPassword").size(), 2u);
  EXPECT_EQ(INIT_disconnectFromServer(&empty, nullptr), 0);
}

// The check sends the record's account: a password not given is the
// record's "" (tag 5, NUL), not a null item.
TEST_F(Connect, ThePasswordCheckSendsTheRecordsAccount) {
  startWith([](printserver::PrintServerConfig& c) { c.data.accounts["nopass"] = ""; });
  ASSERT_EQ(connect(&h_, "trpc", 9, "nopass", nullptr), 0);
  ASSERT_EQ(callsOf("AUTH_verifyPassword").size(), 1u);
  // The payload is two tag-5 texts: bytes 0 and 1 are the empty password, bytes 2 to 9 are
  // "nopass" with its NUL.
  const std::vector<uint8_t> expected = {5, 0, 5, 'n', 'o', 'p', 'a', 's', 's', 0};
  EXPECT_EQ(callsOf("AUTH_verifyPassword")[0].payload, expected);
}

TEST_F(Connect, TheFullTypesProbeTheServer) {
  start();
  // The "fulltrpc" type makes the connect probe the server; each of these operations must appear
  // exactly once.
  ASSERT_EQ(connect("fulltrpc"), 0);
  for (const char* op : {"are_all_services_ready", "JOBM_openSession", "JOBM_closeSession", "ACCT_openSession",
                         "ACCT_closeSession", "FONT_openSession", "FONT_closeSession", "DL_openSession", "DL_cancel",
                         "SERVER_getInfo", "DEV_getInfo", "FEAT_getFeatureList"}) {
    EXPECT_EQ(callsOf(op).size(), 1u) << op;
  }
  // The test session's texts: "hold", then the probe text in the other four
  // slots (sent last first).
  const auto dl = callsOf("DL_openSession")[0].items;
  ASSERT_EQ(dl.size(), 6u);
  EXPECT_TRUE(dl[0].present);
  EXPECT_EQ(dl[5].text, "hold");
  // Items 1 to 4 carry the default probe text, because the test sets none.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(dl[static_cast<size_t>(i)].text, "wopxunda") << i;
  EXPECT_EQ(callsOf("DEV_getInfo")[0].items[1].number, 0) << "device 0";
}

TEST_F(Connect, TheProbeTextIsASetting) {
  start();
  // The setting takes no handle, so it is shared by the whole process; it is reset to the default
  // before any assertion can end the test early.
  meltrin_set_probe_text("abc");
  int r = connect("fulltrpc");
  meltrin_set_probe_text(nullptr);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(callsOf("DL_openSession")[0].items[1].text, "abc");
  // Passing nullptr brings back the default text.
  EXPECT_EQ(meltrin_probe_text(), "wopxunda");
}

// A setting made while another thread probes never changes the text the
// probe is sending (ThreadSanitizer sees the overlap).
TEST_F(Connect, TheProbeTextMayBeSetWhileAConnectProbes) {
  start();
  // The atomic flag lets the setter thread see the stop request; it is joined before the final
  // reset so that reset is the last write.
  std::atomic<bool> done{false};
  std::thread setter([&] {
    // Alternates between a longer text and nullptr (the default) as fast as it can, while the
    // connects below probe.
    for (int i = 0; !done; ++i) meltrin_set_probe_text(i % 2 ? "a longer probe text than the default one" : nullptr);
  });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(connect("fulltrpc"), 0);
    EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  }
  done = true;
  setter.join();
  meltrin_set_probe_text(nullptr);
  for (const auto& call : callsOf("DL_openSession")) {
    const std::string& sent = call.items[1].text;
    // Each probe must have sent one whole text, never a mix of the two.
    EXPECT_TRUE(sent == "wopxunda" || sent == "a longer probe text than the default one") << sent;
  }
}

// One probe scenario: a name for failure messages, a change to the server config, the type to
// connect with and the result expected.
struct ProbeCase {
  const char* name;
  void (*change)(printserver::PrintServerConfig&);
  const char* type;
  int result;
};

TEST_F(Connect, WhatTheProbeRefuses) {
  const ProbeCase cases[] = {
      {"complete server", [](printserver::PrintServerConfig&) {}, "fulltrpc", 0},
      {"no font service", [](printserver::PrintServerConfig& c) { c.handlers.erase("FONT_openSession"); }, "fulltrpc",
       MELTRIN_ERR_NO_SERVER},
      {"a session that opens with an error still passes",
       [](printserver::PrintServerConfig& c) { c.handlers["ACCT_openSession"].run = testing_client::replyingCode(-5); },
       "fulltrpc", 0},
      {"no server information",
       [](printserver::PrintServerConfig& c) { c.handlers.erase("SERVER_getInfo"); }, "fulltrpcorrqm",
       MELTRIN_ERR_NO_SERVER},
      {"services not ready", [](printserver::PrintServerConfig& c) { c.data.servicesReady = false; }, "fulltrpc",
       MELTRIN_ERR_NO_SERVER},
      {"the model the full client cannot serve",
       [](printserver::PrintServerConfig& c) {
         // This model at this version is the one pair in the table the probe rejects; the next
         // case changes only the version to 2001 and passes.
         c.data.devices[0].model = "pvoh-1";
         c.data.devices[0].version = "2000";
       },
       "fulltrpc", MELTRIN_ERR_NO_SERVER},
      {"that model at another version",
       [](printserver::PrintServerConfig& c) {
         c.data.devices[0].model = "pvoh-1";
         c.data.devices[0].version = "2001";
       },
       "fulltrpc", 0},
      {"pgs4 needs the code base", [](printserver::PrintServerConfig& c) { c.data.features.clear(); }, "pgs4",
       MELTRIN_ERR_NO_SERVER},
      {"PGS4 does not", [](printserver::PrintServerConfig& c) { c.data.features.clear(); }, "PGS4", 0},
      {"pgs4 with the code base", [](printserver::PrintServerConfig&) {}, "pgs4", 0},
      {"trpc is not probed", [](printserver::PrintServerConfig& c) { c.handlers.erase("FONT_openSession"); }, "trpc",
       0},
  };
  // Each case gets a freshly configured server and a zeroed record. A success is disconnected, a
  // failure must leave no extension, and the server is stopped before the next case starts it
  // again.
  for (const ProbeCase& c : cases) {
    startWith(c.change);
    MeltrinServerHandle h{};
    EXPECT_EQ(connect(&h, c.type), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(INIT_disconnectFromServer(&h, nullptr), 0) << c.name;
    } else {
      EXPECT_EQ(meltrin_get_hshx(&h), nullptr) << c.name;
    }
    server_->stop();
  }
}

TEST_F(Connect, DisconnectWaitsForTheOtherCalls) {
  // The 300 ms reply delay keeps the nonblocking call pending while the disconnect is tried.
  startWith([](printserver::PrintServerConfig& c) { c.replyDelayMs = 300; });
  ASSERT_EQ(connect(), 0);
  MeltrinTicket ticket{};
  char** names = nullptr;
  int32_t count = 0;
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, &ticket), 0);
  EXPECT_EQ(meltrin_get_hshx(&h_)->in_use, 1);
  // While in_use is 1, disconnect refuses and the record stays connected.
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), MELTRIN_ERR_REFUSED);
  EXPECT_EQ(h_.self, &h_) << "still connected";
  EXPECT_EQ(NB_block(&ticket), 0);
  // Blocking until the reply arrives is not enough; only destroying the ticket releases the call.
  EXPECT_EQ(meltrin_get_hshx(&h_)->in_use, 1) << "counted until freed";
  EXPECT_EQ(NB_destroy(&ticket), 0);
  EXPECT_EQ(meltrin_get_hshx(&h_)->in_use, 0);
  EXPECT_EQ(count, 2);
  // The two device names the call allocated are freed here.
  testing_client::freeTexts(names, count);
}

TEST_F(Connect, ConnectAndDisconnectThroughTickets) {
  start();
  MeltrinTicket ticket{};
  ASSERT_EQ(INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, nullptr, server_->port(), -1, 5, &h_,
                                            &ticket),
            0);
  // A connect ticket is tied to no connection, because none exists yet; the outcome comes from
  // NB_checkTicket after blocking.
  EXPECT_EQ(ticket.server, nullptr) << "a connect runs on no connection";
  int32_t result = -1;
  EXPECT_EQ(NB_block(&ticket), 0);
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(NB_destroy(&ticket), 0);
  ASSERT_EQ(h_.self, &h_);

  ASSERT_EQ(INIT_disconnectFromServer(&h_, &ticket), 0);
  // A disconnect ticket does point at the record.
  EXPECT_EQ(ticket.server, &h_);
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, nullptr, &result), 0);
  // The disconnect's own pending ticket is not counted among the calls that block a disconnect.
  EXPECT_EQ(result, 0) << "its own call does not count as another";
  EXPECT_EQ(h_.self, nullptr);
}

TEST_F(Connect, TimeoutAndReadiness) {
  startWith([](printserver::PrintServerConfig& c) {
    // An empty reply is what the readiness check must turn into MELTRIN_ERR_UNSUPPORTED.
    c.handlers["are_all_services_ready"].run = testing_client::replyingLength(0);  // an empty reply
  });
  ASSERT_EQ(connect(), 0);
  // Setting the timeout stores the value and records the operation's name in the record.
  EXPECT_EQ(INIT_setTimeout(&h_, 30, nullptr), 0);
  EXPECT_EQ(h_.timeout, 30);
  EXPECT_STREQ(h_.operation, "INIT_setTimeout");
  EXPECT_EQ(INIT_serverIsReady(&h_, nullptr), MELTRIN_ERR_UNSUPPORTED) << "a reply length of 0";
  // The readiness request goes out with major 0.
  EXPECT_EQ(callsOf("are_all_services_ready")[0].major, 0);
}

TEST_F(Connect, ReadinessAnswers) {
  // Each answer gets its own server and record; ready gives 0, not ready gives
  // MELTRIN_ERR_REFUSED.
  for (bool ready : {true, false}) {
    startWith([ready](printserver::PrintServerConfig& c) { c.data.servicesReady = ready; });
    MeltrinServerHandle h{};
    ASSERT_EQ(connect(&h), 0);
    EXPECT_EQ(INIT_serverIsReady(&h, nullptr), ready ? 0 : MELTRIN_ERR_REFUSED);
    int32_t count = 0;
    // The refusal reply was read completely, so the next call on the same connection still gets
    // its own answer.
    EXPECT_EQ(DEV_getNumDevices(&h, &count, nullptr), 0) << "the connection stays in step";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(INIT_disconnectFromServer(&h, nullptr), 0);
    server_->stop();
  }
}

}  // namespace
