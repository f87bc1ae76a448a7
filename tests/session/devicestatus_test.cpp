// The printer-status reads of a device: attributes by name, trays with
// their media-name fallbacks, colorants, their levels, the caps on what a
// server reports, the status messages, and the call ticket through which
// another thread cancels the call in flight.
#include "session/DeviceStatus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cfowned.h"
#include "session/CallTicket.h"
#include "session/Localization.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;
using namespace std::chrono_literals;

std::string Text(CFStringRef text) {
  if (text == nullptr) return "(null)";
  char buffer[1024];
  return CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "(unconvertible)";
}

// One device with the given status lines added to its data-file section,
// and English strings for its keys.
printserver::ServerData Printer(const std::string& lines) {
  printserver::ServerData data;
  std::string error;
  const std::string text =
      "[device]\nname = Office\nmodel = TORVO\nversion = 1\n" + lines +
      "\n[localisation]\ndefault locale = en_US\nlocales = en_US\ndefault encoding = UTF-8\nencodings = UTF-8\n"
      "[strings en_US]\nTRAY_1 = Upper tray\nA4 = A4 paper\n"
      "[context strings en_US]\nvidInput2Name_TRAY_2 = Lower tray\n";
  EXPECT_TRUE(printserver::parseServerData(text, &data, &error)) << error;
  return data;
}

class DeviceStatus : public SessionTest {
 protected:
  // Connects, opens a localization session as the status query does and
  // reads device 0.
  ServerDevice* Fetch(printserver::ServerData data, int32_t index = 0) {
    start(std::move(data));
    vestrona_ = connected(5);
    Localization* localization = vestrona_->GetLocalizationObject();
    EXPECT_NE(localization, nullptr);
    if (localization) localization->OpenSession(0);
    ServerInfo* info = vestrona_->GetServerInfoObject();
    EXPECT_NE(info, nullptr);
    return info ? info->FetchDeviceInfo(index) : nullptr;
  }
  // The attribute names read, in order.
  std::vector<std::string> AttributesRead() const {
    std::vector<std::string> names;
    for (const auto& call : callsOf("ATTR_getAttributeValues")) names.push_back(call.items[3].text);
    return names;
  }
  void TearDown() override {
    vestrona_.reset();
    SessionTest::TearDown();
  }
  std::unique_ptr<Vestrona> vestrona_;
};

TEST_F(DeviceStatus, TraysAndColorantsComeFromTheNamedAttributes) {
  ServerDevice* device =
      Fetch(Printer("input = TRAY_1 | 500 | 250 | A4 | PLAIN\n"
                    "input = TRAY_2 | 250 | 250 | Letter\n"
                    "supply = ATTR_VPMCV6 | 100 | 40\n"
                    "supply = ATTR_VPMCV9 | 200 | -3\n"));
  ASSERT_NE(device, nullptr);
  std::vector<std::string> trays;
  for (auto t = device->TrayInfoBegin(); t != device->TrayInfoEnd(); ++t) {
    const TrayInfo& tray = **t;
    trays.push_back(Text(tray.GetTrayName()) + " / " + Text(tray.GetMediaName()) + " / " + Text(tray.GetMediaType()) +
                    " / " + std::to_string(tray.GetCurrentLevel()) + " of " + std::to_string(tray.GetMaxLevel()));
  }
  // Localized with the attribute name as context, then without; else the
  // value itself.
  EXPECT_EQ(trays, (std::vector<std::string>{"Upper tray / A4 paper / PLAIN / 250 of 500",
                                             "Lower tray / Letter / (null) / 250 of 250"}));
  std::vector<std::string> colorants;
  for (auto c = device->ColorInfoBegin(); c != device->ColorInfoEnd(); ++c)
    colorants.push_back(Text((*c)->GetColorName()) + " " + std::to_string((*c)->GetCurrentLevel()) + "/" +
                        std::to_string((*c)->GetMaxCapacity()));
  // Raw values, not localized; a colorant keeps the Printer MIB's -3.
  EXPECT_EQ(colorants, (std::vector<std::string>{"ATTR_VPMCV6 40/100", "ATTR_VPMCV9 -3/200"}));
}

// A first GetAllDeviceInfo reads the colorants, then the trays, then every
// level once more.
TEST_F(DeviceStatus, TheReadsComeInTheirOrderAndLevelsTwice) {
  ServerDevice* device = Fetch(Printer("input = T1 | 10 | 5 | M | K\nsupply = ATTR_VPMCV6 | 100 | 40\n"));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(
      AttributesRead(),
      (std::vector<std::string>{"vidMarkerColorantNumOfColorants", "vidMarkerColorant1Value",
                                "vidMarkerSupply1MaxCapacity", "vidMarkerSupply1Level", "vidInputNumOfTrays",
                                "vidInput1Name", "vidInput1MaxCapacity", "vidInput1CurrentLevel", "vidInput1MediaName",
                                "vidInput1MediaType", "vidInput1CurrentLevel", "vidMarkerSupply1Level"}));
  EXPECT_EQ(countOf("DEV_getTrayInfo"), 1u);
  device->GetAllDeviceInfo();  // fetched: only the levels again
  EXPECT_EQ(AttributesRead().size(), 14u);
}

TEST_F(DeviceStatus, MediaNamesFallBackToTheSecondAttributeThenToTheTrayRecord) {
  ServerDevice* device =
      Fetch(Printer("attribute vidInputNumOfTrays = 4\n"
                    "attribute vidInput1MediaName = |\n"  // an empty first value
                    "attribute vidMedia1Name = Legal\n"
                    "attribute vidInput3MediaName = \n"
                    "tray = first | Plain | 100 | 1 | Tabloid | B5\n"
                    "tray = second | Plain | 100 | 1 | Executive\n"
                    "tray = third | Plain | 100 | 1 | Envelope\n"));
  ASSERT_NE(device, nullptr);
  std::vector<std::string> media;
  for (auto t = device->TrayInfoBegin(); t != device->TrayInfoEnd(); ++t) {
    media.push_back(Text((*t)->GetMediaName()));
    EXPECT_EQ((*t)->GetTrayName(), nullptr) << "a tray without attributes still has a record";
    EXPECT_EQ((*t)->GetCurrentLevel(), 0);
  }
  // Tray 4 has no record of its own: the empty text.
  EXPECT_EQ(media, (std::vector<std::string>{"Legal", "Executive", "Envelope", ""}));
}

// A tray keeps the level the server reports, the Printer MIB's negative
// levels and a level above the maximum included: the display tells them
// from an empty tray, which a stored 0 would be.
TEST_F(DeviceStatus, TrayLevelsAreStoredAsTheServerReportsThem) {
  for (const int32_t level : {250, 500, 0, 600, -1, -2, -3}) {
    TrayInfo tray(nullptr, nullptr, nullptr, 500);
    tray.SetTrayLevel(level);
    EXPECT_EQ(tray.GetCurrentLevel(), level);
  }
  TrayInfo replaced(nullptr, nullptr, nullptr, 500);
  replaced.SetTrayLevel(300);
  replaced.SetTrayLevel(-3);
  EXPECT_EQ(replaced.GetCurrentLevel(), -3) << "a level read again replaces the one before";
  DeviceColorInfo colorant(nullptr, 100, 5);
  colorant.SetCurrentLevel(-2);
  EXPECT_EQ(colorant.GetCurrentLevel(), -2);
}

// A server's counts are outside input: ten trays and nine colorants read
// eight and seven, and nothing is asked of the rest.
TEST_F(DeviceStatus, CountsAreCappedBeforeTheyDriveAnyCall) {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "input = T" + std::to_string(i) + " | 10 | 1 | M | K\n";
  for (int i = 1; i <= 9; ++i) lines += "supply = ATTR_VPMCV6 | 100 | " + std::to_string(i) + "\n";
  ServerDevice* device = Fetch(Printer(lines));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->TrayInfoEnd() - device->TrayInfoBegin(), kMaxTrays);
  EXPECT_EQ(device->ColorInfoEnd() - device->ColorInfoBegin(), kMaxColorants);
  for (const std::string& name : AttributesRead()) {
    EXPECT_EQ(name.find("vidInput9"), std::string::npos) << name;
    EXPECT_EQ(name.find("Supply8"), std::string::npos) << name;
  }
}

TEST_F(DeviceStatus, AttributesReadAsIntegers) {
  start(
      Printer("attribute a = 42\nattribute b =   -7 pages\nattribute c = many\nattribute d = 99999999999\n"
              "attribute e = +12\nattribute f = -99999999999\n"));
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  Attributes* attributes = info->GetDevice(0)->GetAttributes();
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {{"a", 42}, {"b", -7}, {"c", 0}, {"d", INT32_MAX}, {"e", 12}, {"f", INT32_MIN}, {"missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(attributes->GetAttributeSingleAsInt(c.name, 0), c.value) << c.name;
  EXPECT_EQ(attributes->GetAttributeSingleAsInt("a", 5), 0) << "no such device";
  CFOwned<CFStringRef> missing(attributes->GetAttributeSingleAsCFString("missing", 0, false));
  EXPECT_EQ(missing.get(), nullptr);
}

// Server texts are kept to 255 bytes, cut at a character boundary.
TEST_F(DeviceStatus, LongServerTextsAreCut) {
  const std::string name = std::string(254, 'n') + "\xC3\xA9" + "tail";  // é straddles byte 255
  ServerDevice* device = Fetch(Printer("input = " + name + " | 10 | 1 | " + std::string(400, 'm') + " | K\n" +
                                       "message = " + std::string(300, 'f') + "\nmessage2 = second\n"));
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->TrayInfoEnd() - device->TrayInfoBegin(), 1);
  EXPECT_EQ(Text((*device->TrayInfoBegin())->GetTrayName()), std::string(254, 'n'));
  EXPECT_EQ(Text((*device->TrayInfoBegin())->GetMediaName()), std::string(255, 'm'));
  char first[256], second[256];
  device->GetMessages(first, second);
  EXPECT_EQ(std::string(first), std::string(255, 'f'));
  EXPECT_STREQ(second, "second");
}

TEST_F(DeviceStatus, MessagesTheServerDidNotSendAreEmpty) {
  ServerDevice* device = Fetch(Printer("message2 = Paper jam\n"));
  ASSERT_NE(device, nullptr);
  char first[256] = "old", second[256] = "old";
  device->GetMessages(first, second);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(second, "Paper jam");
}

TEST_F(DeviceStatus, AFailedMessageCallLeavesTheBuffers) {
  startWith([](printserver::PrintServerConfig& config) {
    config.data = Printer("message = Ready\n");
    config.handlers["DEV_getMessages"].run = testing_session::replyingCode(-1);
  });
  auto v = connected();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  char first[256] = "first", second[256] = "second";
  info->GetDevice(0)->GetMessages(first, second);
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(second, "second");
}

// The levels are read twice; a second read that fails (here the server
// answers "no such attribute") keeps the first reading instead of putting 0
// in its place: no empty tray or toner for a read that did not work.
TEST_F(DeviceStatus, ALevelReadAgainThatFailsKeepsTheFirstReading) {
  startWith([](printserver::PrintServerConfig& config) {
    config.data = Printer("input = TRAY_1 | 500 | 250 | A4\nsupply = ATTR_VPMCV6 | 100 | 40\n");
    auto reads = std::make_shared<std::map<std::string, int>>();
    printserver::HandlerRun read = config.handlers["ATTR_getAttributeValues"].run;
    config.handlers["ATTR_getAttributeValues"].run = [read, reads](const std::vector<printserver::Item>& in,
                                                                   printserver::ReplyWriter& out,
                                                                   printserver::CallContext& context) {
      const std::string name = in[3].text;
      if ((name == "vidInput1CurrentLevel" || name == "vidMarkerSupply1Level") && ++(*reads)[name] == 2)
        return printserver::code(out, -1);
      return read(in, out, context);
    };
  });
  auto v = connected(5);
  CallTicket calls;
  v->SetCallTicket(&calls);
  ServerDevice* device = v->GetServerInfoObject()->FetchDeviceInfo(0);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->TrayInfoEnd() - device->TrayInfoBegin(), 1);
  ASSERT_EQ(device->ColorInfoEnd() - device->ColorInfoBegin(), 1);
  EXPECT_EQ((*device->TrayInfoBegin())->GetCurrentLevel(), 250);
  EXPECT_EQ((*device->ColorInfoBegin())->GetCurrentLevel(), 40);
  const std::vector<std::string> read = AttributesRead();
  for (const char* name : {"vidInput1CurrentLevel", "vidMarkerSupply1Level"})
    EXPECT_EQ(std::count(read.begin(), read.end(), name), 2) << name;
  EXPECT_EQ(calls.Unanswered(), 0) << "the server answered every read";
  v->SetCallTicket(nullptr);
}

// A query learns from its call ticket whether a call got no answer: the
// server's own error is an answer; a connection closed in the middle of the
// call, a reply that cannot be read and a call that timed out are not, and
// neither is any call after the connection was lost.
TEST_F(DeviceStatus, TheCallTicketCountsTheCallsThatGotNoAnswer) {
  using printserver::CallContext;
  using printserver::Item;
  using printserver::ReplyWriter;
  const struct {
    const char* what;
    printserver::HandlerRun messages;
    int delayMs;
    bool answered;
  } cases[] = {
      {"the server's error", testing_session::replyingCode(-1), 0, true},
      {"the connection closed",
       [](const std::vector<Item>&, ReplyWriter&, CallContext&) {
         return std::optional<int32_t>(printserver::kCloseConnection);
       },
       0, false},
      {"a reply without its texts",
       [](const std::vector<Item>&, ReplyWriter& out, CallContext&) {
         out.number(0);
         return std::optional<int32_t>();
       },
       0, false},
      {"a reply later than the time-out", testing_session::replyingCode(0), 1500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startWith([&](printserver::PrintServerConfig& config) {
      config.data = Printer("message = Ready\n");
      config.handlers["DEV_getMessages"].run = c.messages;
      if (c.delayMs) config.operationDelayMs["DEV_getMessages"] = c.delayMs;
    });
    auto v = connected(1);
    CallTicket calls;
    v->SetCallTicket(&calls);
    ServerInfo* info = v->GetServerInfoObject();
    ASSERT_NE(info, nullptr);
    char first[256] = "", second[256] = "";
    info->GetDevice(0)->GetMessages(first, second);
    EXPECT_EQ(calls.Unanswered() == 0, c.answered) << calls.Unanswered();
    if (!c.answered && c.delayMs == 0) {
      // Every later call on the lost connection counts too.
      const int32_t before = calls.Unanswered();
      info->GetDevice(0)->GetMessages(first, second);
      EXPECT_GT(calls.Unanswered(), before);
    }
    v->SetCallTicket(nullptr);
    v.reset();
    server_->stop();
  }
}

TEST_F(DeviceStatus, AnIndexOutsideTheDevicesFetchesNothing) {
  EXPECT_EQ(Fetch(Printer(""), 1), nullptr);
  EXPECT_EQ(vestrona_->GetServerInfoObject()->FetchDeviceInfo(-1), nullptr);
  EXPECT_EQ(countOf("ATTR_getAttributeValues"), 0u);
}

// ---- The call ticket ------------------------------------------------------------

// The status reads run on the connection's call ticket; cancelling it from
// another thread aborts the read in flight and every later one.
TEST_F(DeviceStatus, CancellingTheCallTicketAbortsTheReadInFlight) {
  startWith([](printserver::PrintServerConfig& config) {
    config.data = Printer("input = T1 | 10 | 5 | M | K\ninput = T2 | 10 | 5 | M | K\n");
    config.operationDelayMs["ATTR_getAttributeValues"] = 30000;
  });
  auto v = connected(30);
  CallTicket calls;
  v->SetCallTicket(&calls);
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  std::thread canceller([&] {
    while (countOf("ATTR_getAttributeValues") == 0) std::this_thread::sleep_for(1ms);
    calls.Cancel();
  });
  ServerDevice* device = info->FetchDeviceInfo(0);
  canceller.join();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(calls.IsCancelled());
  // The first read was aborted (answered, it would have brought the trays),
  // the others never started.
  EXPECT_EQ(countOf("ATTR_getAttributeValues"), 1u);
  EXPECT_EQ(server_->stats().cancels, 1);
  EXPECT_EQ(device->TrayInfoEnd() - device->TrayInfoBegin(), 0);
  EXPECT_EQ(calls.Run([](MeltrinTicket*) { return 0; }), MELTRIN_ERR_CANCELLED);
  v->SetCallTicket(nullptr);
}

TEST(CallTicket, AStartThatFailsGivesItsResultAndLeavesNoCall) {
  CallTicket calls;
  MeltrinServerHandle never{};
  int32_t count = 0;
  EXPECT_EQ(calls.Run([&](MeltrinTicket* t) { return DEV_getNumDevices(&never, &count, t); }), MELTRIN_ERR_BAD_HANDLE);
  calls.Cancel();  // nothing in flight
  EXPECT_EQ(calls.Run([&](MeltrinTicket* t) { return DEV_getNumDevices(&never, &count, t); }), MELTRIN_ERR_CANCELLED);
  EXPECT_EQ(RunCall(nullptr, [](MeltrinTicket* t) { return t == nullptr ? 7 : 0; }), 7);
}

}  // namespace
