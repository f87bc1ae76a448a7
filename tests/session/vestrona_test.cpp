// The server connection: the three connect attempts, the time-out, the
// session objects made only while connected, and what deletion sends.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "session/CallTicket.h"
#include "session/Localization.h"
#include "session/ServerFeatures.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "../client/scoped_timing.h"
#include "../support/temp_directory.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;

// Restores the process-wide fallback account when a test replaced it.
struct FallbackAccount {
  // SetFallbackAccount is called on the class, so the account outlives any one Vestrona. The
  // destructor's two nulls leave no account set for the tests that follow.
  FallbackAccount(const char* user, const char* password) { Vestrona::SetFallbackAccount(user, password); }
  ~FallbackAccount() { Vestrona::SetFallbackAccount(nullptr, nullptr); }
};

// The working directory a folder holding meltrin.conf with the text, while
// it lives.
class ConfigFolder {
 public:
  // mFolder already exists when the body runs. The body writes the file, saves the current
  // directory and only then changes into the folder. The destructor changes back before mFolder, a
  // member, is destroyed.
  explicit ConfigFolder(const std::string& text) : mFolder("vekconf") {
    std::ofstream(mFolder.path() + "/meltrin.conf") << text;
    EXPECT_NE(getcwd(mSaved, sizeof mSaved), nullptr);
    EXPECT_EQ(chdir(mFolder.path().c_str()), 0);
  }
  ~ConfigFolder() { EXPECT_EQ(chdir(mSaved), 0); }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

 private:
  TempDirectory mFolder;
  // A saved path longer than 4096 bytes makes getcwd return null, which the EXPECT in the
  // constructor reports.
  char mSaved[4096] = {};
};

// A null extension record means no connection was made. The record's type itself may be null,
// which the caller turns into "".
const char* connectionType(Vestrona& v) {
  meltrin_hshx* extension = meltrin_get_hshx(v.GetServerHandle());
  return extension != nullptr ? extension->type : "(not connected)";
}

struct AttemptCase {
  const char* name;
  int maxVersion;
  int refused;                 // connections the server closes at once
  const char* fallbackPassword;  // null: the default account
  bool connects;
  const char* type;            // of the connection made ("" for none given)
  const char* user;
  size_t passwordChecks;
};

void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.name; }

class ConnectAttempts : public SessionTest, public ::testing::WithParamInterface<AttemptCase> {};

// Attempts are made in turn, each only after the one before failed. The first uses the default
// type as guest. A second, of type "trpc" as guest, follows when the first is refused or
// maxVersion is 10. A third uses the fallback account, checked by AUTH_verifyPassword. With
// refused 2 and "s3cret", the third connects as admin after one check. With refused 3 no
// connection is accepted, so nothing is checked.
TEST_P(ConnectAttempts, EachAttemptOnlyAfterTheOneBeforeFailed) {
  const AttemptCase& c = GetParam();
  startWith([&](printserver::PrintServerConfig& config) {
    config.maxVersion = c.maxVersion;
    config.refuseConnections = c.refused;
  });
  std::unique_ptr<FallbackAccount> account;
  // With no password given the default account is tried, which the checks below expect as user
  // "admin" with an empty password.
  if (c.fallbackPassword != nullptr) account = std::make_unique<FallbackAccount>("admin", c.fallbackPassword);

  Vestrona v("127.0.0.1", 0);
  EXPECT_EQ(v.ConnectToServer(false), c.connects);
  EXPECT_EQ(v.IsConnected(), c.connects);
  auto checks = callsOf("AUTH_verifyPassword");
  ASSERT_EQ(checks.size(), c.passwordChecks);
  for (const auto& check : checks) {
    EXPECT_EQ(check.items[1].text, "admin");  // user, then password, last first
    EXPECT_EQ(check.items[0].text, c.fallbackPassword != nullptr ? c.fallbackPassword : "");
  }
  if (c.connects) {
    const char* type = connectionType(v);
    // A null type counts as "", which is how the cases write "none given".
    EXPECT_STREQ(type != nullptr ? type : "", c.type);
    EXPECT_STREQ(v.GetServerHandle()->user, c.user);
    EXPECT_NE(v.GetServerInfoObject(), nullptr);
  } else {
    // After a failed connect nothing is held: every getter returns null without sending a call, as
    // the unchanged call count shows.
    EXPECT_EQ(meltrin_get_hshx(v.GetServerHandle()), nullptr);
    size_t before = allCalls();
    EXPECT_EQ(v.GetServerInfoObject(), nullptr);
    EXPECT_EQ(v.GetFeaturesObject(), nullptr);
    EXPECT_EQ(v.GetLocalizationObject(), nullptr);
    EXPECT_EQ(v.GetLanguages(), nullptr);
    EXPECT_EQ(v.GetEncodings(), nullptr);
    EXPECT_EQ(allCalls(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Server, ConnectAttempts,
    ::testing::Values(
        AttemptCase{"first", 12, 0, nullptr, true, "", "guest", 0},
        AttemptCase{"tooOldForTheDefaultType", 10, 0, nullptr, true, "trpc", "guest", 0},
        AttemptCase{"firstRefused", 12, 1, nullptr, true, "trpc", "guest", 0},
        AttemptCase{"fallbackAccount", 12, 2, "s3cret", true, "trpc", "admin", 1},
        AttemptCase{"fallbackAccountRefused", 12, 2, nullptr, false, "", "", 1},
        AttemptCase{"noneAnswers", 12, 3, nullptr, false, "", "", 0}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return std::string(info.param.name); });

// The third attempt's account is the one meltrin.conf names, as it reads at
// the connect; SetFallbackAccount comes before it.
TEST_F(SessionTest, TheFallbackAccountOfTheConfigurationFile) {
  // Refusing two connections leaves only the third attempt, made with the fallback account, to
  // connect. The server knows "operator" with this password.
  startWith([](printserver::PrintServerConfig& config) {
    config.refuseConnections = 2;
    config.data.accounts["operator"] = "s3cret two";
  });
  // meltrin.conf is read from the working directory, which the folder holds until the end of the
  // test.
  ConfigFolder folder("fallback user=operator\nfallback password=s3cret two\n");
  // stderr is captured around the connect so the password can be checked for in everything written
  // there.
  testing::internal::CaptureStderr();
  {
    Vestrona v("127.0.0.1", 0);
    EXPECT_TRUE(v.ConnectToServer(false));
    EXPECT_STREQ(v.GetServerHandle()->user, "operator");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("s3cret"), std::string::npos) << "never written";
  {
    FallbackAccount given("admin", "s3cret");
    // start replaces server_, so the first server's call log goes with it. The one password check
    // counted below comes from this second server, which has no operator account.
    server_->stop();
    startWith([](printserver::PrintServerConfig& config) { config.refuseConnections = 2; });
    Vestrona v("127.0.0.1", 0);
    EXPECT_TRUE(v.ConnectToServer(false));
    EXPECT_STREQ(v.GetServerHandle()->user, "admin");
  }
  auto checks = callsOf("AUTH_verifyPassword");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].items[1].text, "admin");
}

// Before a connect each getter returns null and sends nothing. After it each returns the same
// object on every call, and the info object is owned by v.
TEST_F(SessionTest, ObjectsComeOnlyAfterAConnectAndStayTheSame) {
  start();
  Vestrona v("127.0.0.1", 0);
  EXPECT_EQ(v.GetServerInfoObject(), nullptr);
  EXPECT_EQ(v.GetFeaturesObject(), nullptr);
  EXPECT_EQ(v.GetLocalizationObject(), nullptr);
  EXPECT_EQ(allCalls(), 0u);

  ASSERT_TRUE(v.ConnectToServer(false));
  ServerInfo* info = v.GetServerInfoObject();
  ServerFeatures* features = v.GetFeaturesObject();
  Localization* localization = v.GetLocalizationObject();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(features, nullptr);
  ASSERT_NE(localization, nullptr);
  EXPECT_EQ(v.GetServerInfoObject(), info);
  EXPECT_EQ(v.GetFeaturesObject(), features);
  EXPECT_EQ(v.GetLocalizationObject(), localization);
  // The info getter was called twice but the device count was asked for once.
  EXPECT_EQ(countOf("DEV_getNumDevices"), 1u);
  EXPECT_EQ(info->GetOwner(), &v);
}

// The time-out given to the constructor reaches the handle at the connect, and 0 stays 0. Once
// connected, SetServerTimeout returns 0 and changes the handle at once.
TEST_F(SessionTest, StoredTimeOutIsHandedToTheClientAfterTheConnect) {
  start();
  Vestrona none("127.0.0.1", 0);
  ASSERT_TRUE(none.ConnectToServer(false));
  EXPECT_EQ(none.GetServerHandle()->timeout, 0);

  Vestrona thirty("127.0.0.1", 30);
  ASSERT_TRUE(thirty.ConnectToServer(false));
  EXPECT_EQ(thirty.GetServerHandle()->timeout, 30);
  EXPECT_EQ(thirty.SetServerTimeout(12), 0);
  EXPECT_EQ(thirty.GetServerHandle()->timeout, 12);
}

// Before a connect SetServerTimeout only stores the value: the handle's self is still null. The
// connect then hands 30 to the handle.
TEST_F(SessionTest, TimeOutBeforeAConnectIsOnlyStored) {
  start();
  Vestrona v("127.0.0.1", 0);
  EXPECT_EQ(v.SetServerTimeout(30), 0);
  EXPECT_EQ(v.GetServerTimeout(), 30);
  EXPECT_EQ(v.GetServerHandle()->self, nullptr) << "the record is still the cleared one";
  ASSERT_TRUE(v.ConnectToServer(false));
  EXPECT_EQ(v.GetServerHandle()->timeout, 30);
}

// A connect while already connected returns true without a new connection, even after the target
// was changed. The info object and its count of 2 stay the same.
TEST_F(SessionTest, ConnectingAgainKeepsTheOneConnection) {
  start();
  Vestrona v("127.0.0.1", 0);
  ASSERT_TRUE(v.ConnectToServer(false));
  ServerInfo* info = v.GetServerInfoObject();
  v.SetTargetServer("127.0.0.2");
  EXPECT_TRUE(v.ConnectToServer(false));
  EXPECT_EQ(server_->stats().connections, 1);
  EXPECT_EQ(v.GetServerInfoObject(), info);
  EXPECT_EQ(info->GetNumberOfDevices(), 2);
}

// A target set before the connect replaces the constructor's name, which never resolves, and the
// handle carries the new name.
TEST_F(SessionTest, TargetServerIsUsedByTheNextConnect) {
  start();
  Vestrona v("no-such-host.invalid", 0);
  v.SetTargetServer("127.0.0.1");
  EXPECT_TRUE(v.ConnectToServer(false));
  EXPECT_STREQ(v.GetServerHandle()->name, "127.0.0.1");
}

// With a null server name the connect fails without opening any connection.
TEST_F(SessionTest, WithoutAServerNameNothingConnects) {
  start();
  Vestrona v(nullptr, 0);
  EXPECT_FALSE(v.ConnectToServer(false));
  EXPECT_EQ(server_->stats().connections, 0);
}

// Deleting v sends one ATTR_closeSession per device, and the first item of each close rises from
// call to call. The localization object, although made, sends no LOCL_closeSession.
TEST_F(SessionTest, DeletionClosesTheDeviceSessionsThenDisconnects) {
  start(testing_session::devicesNamed({"a", "b", "c"}));
  auto v = connected();
  ASSERT_NE(v->GetServerInfoObject(), nullptr);
  ASSERT_NE(v->GetLocalizationObject(), nullptr);
  auto opens = callsOf("ATTR_openSession");
  ASSERT_EQ(opens.size(), 3u);
  v.reset();

  auto closes = callsOf("ATTR_closeSession");
  ASSERT_EQ(closes.size(), 3u);
  for (size_t i = 1; i < closes.size(); ++i) EXPECT_LT(closes[i - 1].items[0].number, closes[i].items[0].number);
  // The localization session is never closed before the disconnect.
  EXPECT_EQ(countOf("LOCL_closeSession"), 0u);
}

// A Vestrona that never connected opens no connection and sends no call, neither while it lives
// nor when it is destroyed.
TEST_F(SessionTest, DeletingAnUnconnectedObjectIsClean) {
  start();
  {
    Vestrona never("127.0.0.1", 30);
    EXPECT_FALSE(never.IsConnected());
  }
  EXPECT_EQ(server_->stats().connections, 0);
  EXPECT_EQ(allCalls(), 0u);
}

// ConnectToServer(true) returns at once with no connection and no objects. The ticket ends with
// result 0 and a synchronous connect is refused meanwhile. Only ConnectToServerCompletion
// connects, applies time-out 7 and frees the ticket's call record, so checking the ticket
// afterwards gives -1.
TEST_F(SessionTest, AsynchronousConnectCompletes) {
  start();
  Vestrona v("127.0.0.1", 7);
  ASSERT_TRUE(v.ConnectToServer(true));
  EXPECT_FALSE(v.IsConnected());
  EXPECT_EQ(v.GetServerInfoObject(), nullptr) << "not connected before the completion";
  ASSERT_EQ(NB_block(v.GetConnectTicket()), 0);
  int32_t result = -1;
  ASSERT_EQ(NB_checkTicket(v.GetConnectTicket(), nullptr, nullptr, &result), 0);
  ASSERT_EQ(result, 0);
  EXPECT_FALSE(v.ConnectToServer(false)) << "a pending connect is not started again";

  v.ConnectToServerCompletion();
  EXPECT_TRUE(v.IsConnected());
  EXPECT_EQ(v.GetServerHandle()->timeout, 7);
  ServerInfo* info = v.GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetNumberOfDevices(), 2);
  EXPECT_EQ(NB_checkTicket(v.GetConnectTicket(), nullptr, nullptr, nullptr), -1) << "its call record is freed";
}

// An asynchronous connect that has ended in failure leaves nothing writing
// into the record: a synchronous connect makes its attempts as usual.
TEST_F(SessionTest, SynchronousConnectAfterAFailedAsynchronousOneIsMade) {
  startWith([](printserver::PrintServerConfig& config) { config.refuseConnections = 1; });
  Vestrona v("127.0.0.1", 0);
  ASSERT_TRUE(v.ConnectToServer(true));
  ASSERT_EQ(NB_block(v.GetConnectTicket()), 0);
  int32_t result = 0;
  ASSERT_EQ(NB_checkTicket(v.GetConnectTicket(), nullptr, nullptr, &result), 0);
  ASSERT_NE(result, 0) << "the first connection is refused";
  EXPECT_FALSE(v.ConnectToServer(true)) << "the ticket still stands for the ended connect";

  // The ended ticket does not stop a synchronous connect, and the server counts one connection
  // made.
  EXPECT_TRUE(v.ConnectToServer(false));
  EXPECT_TRUE(v.IsConnected());
  EXPECT_EQ(server_->stats().connections, 1);
  EXPECT_NE(v.GetServerInfoObject(), nullptr);
}

TEST_F(SessionTest, DeletingDuringAnAsynchronousConnectWaitsForIt) {
  start();
  // Five rounds, each deleting v right after the asynchronous connect starts. The test passes only
  // if every deletion returns.
  for (int i = 0; i < 5; ++i) {
    auto v = std::make_unique<Vestrona>("127.0.0.1", 0);
    ASSERT_TRUE(v->ConnectToServer(true));
    v.reset();  // the connect still writes into the record
  }
}

// A synchronous connect runs on the call ticket: another thread's cancel
// aborts the attempt that hangs on a server that never answers, and no
// further attempt is made. The connects' time-outs here last a day, so only
// the cancel can end the attempt within the test's own time-out.
TEST_F(SessionTest, CancellingTheCallTicketAbortsASynchronousConnect) {
  using namespace std::chrono_literals;
  testing_wire::ScopedTiming day(testing_wire::DayLongTimeouts);
  startWith([](printserver::PrintServerConfig& config) { config.silent = true; });
  Vestrona v("127.0.0.1", 0);
  CallTicket calls;
  // The synchronous connect runs on this ticket, which the other thread cancels.
  v.SetCallTicket(&calls);
  std::thread canceller([&] {
    while (server_->stats().connections == 0) std::this_thread::sleep_for(1ms);
    calls.Cancel();
  });
  EXPECT_FALSE(v.ConnectToServer(false));
  canceller.join();
  // One connection only: after the cancel no further attempt is made.
  EXPECT_EQ(server_->stats().connections, 1);
  EXPECT_FALSE(v.IsConnected());
  // calls is declared after v and so is destroyed first; v lets go of it here so that it holds no
  // pointer to it.
  v.SetCallTicket(nullptr);
}

// Each GetLanguages asks again: two reads give two LOCL_getLocales and two LOCL_getDefaultLocale
// calls. Encodings are read once here and cost one LOCL_getEncodings.
TEST_F(SessionTest, LanguagesAndEncodingsAreFetchedAnewEachTime) {
  start();
  auto v = connected();
  CFArrayRef first = v->GetLanguages();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CFArrayGetCount(first), 3);  // the default, then both locales
  CFArrayRef second = v->GetLanguages();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(countOf("LOCL_getLocales"), 2u);
  EXPECT_EQ(countOf("LOCL_getDefaultLocale"), 2u);
  // The array handed back is the one the localization object holds after the latest fetch.
  EXPECT_EQ(second, v->GetLocalizationObject()->GetLocaleList());

  CFArrayRef encodings = v->GetEncodings();
  ASSERT_NE(encodings, nullptr);
  EXPECT_EQ(CFArrayGetCount(encodings), 3);
  EXPECT_EQ(countOf("LOCL_getEncodings"), 1u);
}

}  // namespace
