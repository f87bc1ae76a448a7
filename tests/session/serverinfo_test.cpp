// Server information, devices and features.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "session/ServerFeatures.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;

// Getting the info object after a connect opens one attribute session per device: each of the
// three is indexed 0 to 2, owned by the Vestrona and open with a last result of 0. The device
// count is asked for once.
TEST_F(SessionTest, EachDeviceOpensItsAttributeSessionInDeviceOrder) {
  start(testing_session::devicesNamed({"first", "second", "third"}));
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsOpen());
  EXPECT_EQ(info->GetNumberOfDevices(), 3);
  // GetNumberOfDevices returns the count already asked for, so this read sends no second
  // DEV_getNumDevices.
  EXPECT_EQ(countOf("DEV_getNumDevices"), 1u) << "counted once";
  auto opens = callsOf("ATTR_openSession");
  ASSERT_EQ(opens.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    ServerDevice* device = info->GetDevice(i);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceIndex(), i);
    EXPECT_EQ(device->GetOwner(), v.get());
    ASSERT_NE(device->GetAttributes(), nullptr);
    EXPECT_TRUE(device->GetAttributes()->IsOpen());
    EXPECT_EQ(device->GetAttributes()->GetLastResult(), 0);
  }
  // Both neighbours of the valid range 0..2 give null.
  EXPECT_EQ(info->GetDevice(-1), nullptr);
  EXPECT_EQ(info->GetDevice(3), nullptr);
  // Device order: each device's session was opened after the one before.
  EXPECT_LT(info->GetDevice(0)->GetAttributes()->GetSessionHandle()->session_id,
            info->GetDevice(2)->GetAttributes()->GetSessionHandle()->session_id);
}

// A count of 0 is still an answer: two reads cost one DEV_getNumDevices call, no attribute session
// is opened and index 0 is already out of range.
TEST_F(SessionTest, ServerWithoutDevicesIsCountedOnce) {
  start(testing_session::devicesNamed({}));
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetNumberOfDevices(), 0);
  EXPECT_EQ(info->GetNumberOfDevices(), 0);
  EXPECT_EQ(info->GetDevice(0), nullptr);
  EXPECT_EQ(countOf("DEV_getNumDevices"), 1u);
  EXPECT_EQ(countOf("ATTR_openSession"), 0u);
  // This passes whether the name fetch fails or returns an empty list, because CountPrettyNames is
  // read only when GetPrettyNames succeeds; only a fetch that yields names would fail it.
  EXPECT_FALSE(info->GetPrettyNames() && info->CountPrettyNames() > 0);
}

// A negative reply is taken as the count: -5 opens no sessions and makes every index, even 0, out
// of range. It is also not a reason to ask the server again.
TEST_F(SessionTest, NegativeDeviceCountIsKeptAsAnswered) {
  startWith([](printserver::PrintServerConfig& config) {
    // Every DEV_getNumDevices call is handled with -5, which GetNumberOfDevices is expected to
    // give back unchanged.
    config.handlers["DEV_getNumDevices"].run = testing_session::replyingCode(-5);
  });
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetNumberOfDevices(), -5);
  EXPECT_EQ(info->GetDevice(0), nullptr);
  EXPECT_EQ(countOf("DEV_getNumDevices"), 1u) << "not asked again";
  EXPECT_EQ(countOf("ATTR_openSession"), 0u);
}

// The server offers kMaxDevices + 44 devices, but the count stops at kMaxDevices. Index
// kMaxDevices - 1 is the last one kept, the next is null, and no attribute session is opened for
// the 44 beyond.
TEST_F(SessionTest, DeviceCountIsBounded) {
  std::vector<std::string> names;
  for (int i = 0; i < ServerInfo::kMaxDevices + 44; ++i) names.push_back("device " + std::to_string(i));
  start(testing_session::devicesNamed(names));
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetNumberOfDevices(), ServerInfo::kMaxDevices);
  EXPECT_NE(info->GetDevice(ServerInfo::kMaxDevices - 1), nullptr);
  EXPECT_EQ(info->GetDevice(ServerInfo::kMaxDevices), nullptr);
  EXPECT_EQ(countOf("ATTR_openSession"), static_cast<size_t>(ServerInfo::kMaxDevices));
}

TEST_F(SessionTest, DisplayNamesAreFetchedWhole) {
  start(testing_session::devicesNamed({"Front", "Back", "Cellar"}));
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  // -1 stands for "no list held", both before any fetch and after a failed one (see below). It
  // differs from 0, an empty list.
  EXPECT_EQ(info->CountPrettyNames(), -1);
  EXPECT_EQ(info->GetPrettyNameIndex(0), nullptr);
  ASSERT_TRUE(info->GetPrettyNames());
  ASSERT_EQ(info->CountPrettyNames(), 3);
  EXPECT_STREQ(info->GetPrettyNameIndex(0), "Front");
  EXPECT_STREQ(info->GetPrettyNameIndex(2), "Cellar");
  EXPECT_EQ(info->GetPrettyNameIndex(-1), nullptr);
  EXPECT_EQ(info->GetPrettyNameIndex(3), nullptr);

  // Fetched again through a ticket: the earlier names are dropped.
  std::unique_ptr<AsyncTicket> ticket(info->GetPrettyNamesAsync());
  // A second fetch through a ticket replaces the names held: after BlockUntilDone the last result
  // is 0 and the three names are read again in device order.
  ASSERT_NE(ticket, nullptr);
  ASSERT_TRUE(ticket->BlockUntilDone());
  EXPECT_EQ(ticket->GetLastResult(), 0);
  EXPECT_EQ(info->CountPrettyNames(), 3);
  EXPECT_STREQ(info->GetPrettyNameIndex(1), "Back");
  // One DEV_getPrettyDeviceNameList per fetch: the ticket does not reuse the list already held.
  EXPECT_EQ(countOf("DEV_getPrettyDeviceNameList"), 2u);
}

// A -7 reply leaves the info object as it was before any fetch: GetPrettyNames is false, the count
// is -1 and every index is null.
TEST_F(SessionTest, FailedDisplayNameFetchLeavesNoNames) {
  startWith([](printserver::PrintServerConfig& config) {
    config.handlers["DEV_getPrettyDeviceNameList"].run = testing_session::replyingCode(-7);
  });
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->GetPrettyNames());
  EXPECT_EQ(info->CountPrettyNames(), -1);
  EXPECT_EQ(info->GetPrettyNameIndex(0), nullptr);
}

// name is both the test's suffix and its printed name, features lists the key/value pairs the
// server serves in order, and pigmora is the SupportsPigmora answer expected once the list has
// been fetched.
struct FeatureCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> features;
  bool pigmora;
};

// gtest prints a parameter through PrintTo, so a failing case is shown by its name rather than as
// raw bytes.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class PigmoraFeature : public SessionTest, public ::testing::WithParamInterface<FeatureCase> {};

// SupportsPigmora does not fetch on its own: it is false and no FEAT_getFeatureList has been sent
// until GetFeatureCount fetches the list. From then on the answer follows the first "Pigmora" key,
// true only when its value is exactly "1", and GetFeaturesList reuses the list already held.
TEST_P(PigmoraFeature, OnlyTheFirstKeyWithValueOneCounts) {
  const FeatureCase& c = GetParam();
  printserver::ServerData data = testing_session::officeData();
  data.features = c.features;
  start(std::move(data));
  auto v = connected();
  ServerFeatures* features = v->GetFeaturesObject();
  ASSERT_NE(features, nullptr);
  EXPECT_FALSE(features->SupportsPigmora()) << "nothing fetched yet";
  EXPECT_EQ(countOf("FEAT_getFeatureList"), 0u);
  EXPECT_EQ(features->GetFeatureCount(), static_cast<int32_t>(c.features.size()));
  EXPECT_EQ(features->SupportsPigmora(), c.pigmora);
  EXPECT_TRUE(features->GetFeaturesList());
  EXPECT_EQ(countOf("FEAT_getFeatureList"), 1u) << "fetched once";
}

// Keys and values are compared exactly, so "1 " and "pigmora" do not count. Other keys are
// ignored, and of duplicate keys only the first counts: firstOff is false and firstOn is true.
INSTANTIATE_TEST_SUITE_P(
    Server, PigmoraFeature,
    ::testing::Values(FeatureCase{"on", {{"DUPLEX", "true"}, {"Pigmora", "1"}}, true},
                      FeatureCase{"off", {{"Pigmora", "0"}}, false},
                      FeatureCase{"trailingBlank", {{"Pigmora", "1 "}}, false},
                      FeatureCase{"otherCase", {{"pigmora", "1"}}, false},
                      FeatureCase{"absent", {{"DUPLEX", "1"}}, false},
                      FeatureCase{"none", {}, false},
                      FeatureCase{"firstOff", {{"Pigmora", "0"}, {"Pigmora", "1"}}, false},
                      FeatureCase{"firstOn", {{"Pigmora", "1"}, {"Pigmora", "0"}}, true}),
    [](const ::testing::TestParamInfo<FeatureCase>& info) { return std::string(info.param.name); });

// A failure is not kept as an answer. GetFeaturesList is false with last result -8, a later read
// asks the server again, and the server sees two calls. Afterwards the count is -1 and no named
// feature is supported.
TEST_F(SessionTest, FailedFeatureFetchIsTriedAgain) {
  startWith([](printserver::PrintServerConfig& config) {
    config.handlers["FEAT_getFeatureList"].run = testing_session::replyingCode(-8);
  });
  auto v = connected();
  ServerFeatures* features = v->GetFeaturesObject();
  ASSERT_NE(features, nullptr);
  EXPECT_FALSE(features->GetFeaturesList());
  EXPECT_EQ(features->GetLastResult(), -8);
  EXPECT_EQ(features->GetFeatureCount(), -1);
  EXPECT_FALSE(features->SupportsNamedFeature("DUPLEX"));
  EXPECT_EQ(countOf("FEAT_getFeatureList"), 2u);
}

// The features object has no server session: OpenSession and CloseSession return 0, IsOpen stays
// false and the asynchronous open's ticket does not end with BlockUntilDone true. The office
// data's two features still read, and a feature counts only with value "1", so "yes" does not.
TEST_F(SessionTest, FeaturesHaveNoSessionOfTheirOwn) {
  start();
  auto v = connected();
  ServerFeatures* features = v->GetFeaturesObject();
  ASSERT_NE(features, nullptr);
  EXPECT_EQ(features->OpenSession(), 0);
  EXPECT_FALSE(features->IsOpen());
  std::unique_ptr<AsyncTicket> ticket(features->OpenSessionAsync());
  ASSERT_NE(ticket, nullptr);
  EXPECT_FALSE(ticket->BlockUntilDone());
  EXPECT_EQ(features->CloseSession(), 0);
  EXPECT_EQ(features->GetFeatureCount(), 2);
  EXPECT_FALSE(features->SupportsNamedFeature("ZELT_CODEBASE")) << "its value is \"yes\"";
  EXPECT_FALSE(features->SupportsNamedFeature(nullptr));
  // One call reaches the server in all; the session calls above send none.
  EXPECT_EQ(allCalls(), 1u);
}

}  // namespace
