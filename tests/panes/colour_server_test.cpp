// The colour items fetched from the simulated print server on 127.0.0.1:
// server-fed items with their plain twins and device links, the fetch's
// progress events in order, its error codes, and fetches cancelled and
// replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../client/scoped_timing.h"
#include "../platform/ui_test_util.h"
#include "../session/session_test_util.h"
#include "client/api/tickets.h"
#include "ExpertColorFeatures.h"
#include "FetchGate.h"
#include "PigmoraBIDIItem.h"
#include "PigmoraBIDIItemList.h"
#include "PigmoraErrors.h"
#include "PigmoraProgressHandler.h"
#include "colour_test_util.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "threads/BackgroundQuery.h"

namespace {

using namespace colour_test;
using namespace std::chrono_literals;

const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";

// The office server offering the colour product.
printserver::ServerData ColourOffice() {
  printserver::ServerData data = testing_session::officeData();
  data.features.push_back({"Pigmora", "1"});
  return data;
}

// A posted event of the fetch: "start 4", "update 1", "end 5", "error 12",
// "done", with the generation it carries.
struct FetchEvent {
  std::string what;
  UInt32 generation;
};

std::vector<FetchEvent> FetchEvents() {
  std::vector<FetchEvent> out;
  for (EventRef event : headless::PostedEvents()) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    UInt32 code = 0, error = 0;
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(event, kEventParamProgressError, typeUInt32, nullptr, sizeof error, nullptr, &error);
    std::string what;
    if (GetEventClass(event) == kEventClassCommand && command.commandID == kCmdGotData.commandID)
      what = "done";
    else if (GetEventClass(event) != kPigmoraProgressEventClass)
      continue;
    else if (command.attributes == kStartProgressCmd.attributes)
      what = "start " + std::to_string(code);
    else if (command.attributes == kUpdateProgressCmd.attributes)
      what = "update " + std::to_string(code);
    else if (command.attributes == kHideProgressCmd.attributes)
      what = "end " + std::to_string(code);
    else
      what = "error " + std::to_string(error);
    out.push_back({what, GetEventQueryGeneration(event)});
  }
  return out;
}

// The expert walk's PostScript blocks, in order ("" for an item that sends
// nothing).
std::vector<std::string> ExpertBlocks(ExpertColorFeatures& items) {
  items.ResetCursors();
  std::vector<std::string> blocks;
  for (;;) {
    const int32_t size = items.getPostscriptFeatureData(nullptr, 0, false);
    if (size == 0 && !items.CurrentExpertColorItem()) break;
    std::string block(size_t(-size), '\0');
    if (size < 0) items.getPostscriptFeatureData(reinterpret_cast<unsigned char*>(block.data()), -size, true);
    blocks.push_back(block);
  }
  return blocks;
}

// The events of one generation, in posting order.
std::vector<std::string> EventsOf(UInt32 generation) {
  std::vector<std::string> out;
  for (const FetchEvent& e : FetchEvents())
    if (e.generation == generation) out.push_back(e.what);
  return out;
}

class ColourServer : public testing_session::SessionTest {
 protected:
  void SetUp() override {
    ColourBundle();
    headless::ClearPostedEvents();
  }
  void TearDown() override {
    features.reset();
    SessionTest::TearDown();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (VEKThread::releasedRunning() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(VEKThread::releasedRunning(), 0);
    headless::ClearPostedEvents();
  }
  // The colour items of the model as the pane's data makes them, with a
  // progress handler on the pane's window.
  ExpertColorFeatures& Features(const std::string& ppd = kExamplePPD) {
    model = ppdparse::Open(ppd, ppdparse::kKeepAll);
    EXPECT_TRUE(model->IsValidPPD());
    features = std::make_unique<ExpertColorFeatures>(model.get(), false, nullptr, true, true, nullptr);
    return *features;
  }
  // Starts a fetch from the server and returns its generation.
  UInt32 StartFetch(ExpertColorFeatures& items) {
    items.updatePigmoraSettings(nullptr, true, "127.0.0.1", false);
    items.getExpertColorFeaturesAsync(&handler);
    return items.currentFetch();
  }
  // Until the fetch has handed its result over and posted its "done": the
  // worker hands over first, so that the pane, acting on the event, finds
  // the result in place.
  void AwaitFetch(ExpertColorFeatures& items) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (items.isFetching() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(items.isFetching());
    const UInt32 generation = items.currentFetch();
    if (generation == 0) return;  // stopped: no "done" comes
    auto done = [generation] {
      const std::vector<std::string> events = EventsOf(generation);
      return std::find(events.begin(), events.end(), "done") != events.end();
    };
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done());
  }
  PigmoraBIDIItemList* ServerList(ExpertColorFeatures& items) {
    return dynamic_cast<PigmoraBIDIItemList*>(items.getExpertColorFeatures());
  }
  // The server list of a fetch from a server of `data` for a PPD that
  // offers device links.
  PigmoraBIDIItemList* FetchWithDeviceLinks(const printserver::ServerData& data) {
    start(data);
    const std::string ppd =
        models.Write(ColourPPD(ColorMode() + PopupDecl("*QWPureBlack", "Black", {{"On", "On", ""}}, "On") +
                               "*%VEKSpecialOption *DeviceLink: True\n"),
                     "links.ppd");
    ExpertColorFeatures& items = Features(ppd);
    StartFetch(items);
    AwaitFetch(items);
    return ServerList(items);
  }

  TestWindow window;
  PigmoraProgressHandler handler{window, nullptr};
  Models models;
  Document model;
  std::unique_ptr<ExpertColorFeatures> features;
};

TEST_F(ColourServer, TheServersSettingsBecomeExpertItemsWithTheirTwins) {
  start(ColourOffice());
  ExpertColorFeatures& items = Features();
  const UInt32 generation = StartFetch(items);
  AwaitFetch(items);
  EXPECT_EQ(items.getPigmoraErr(), 0u);
  PigmoraBIDIItemList* list = ServerList(items);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->getDeviceName(), "Torvo C9000 (front office)");
  EXPECT_EQ(Keywords(*list), (std::vector<std::string>{"*QWRGBOtherGamma", "*QWRGBOtherWtPt", "*QWOutProfile",
                                                       "*QWPureBlack", "*QWRGBOverride", "*QWSimulation"}))
      << "the PPD's custom RGB settings, then the server's pop-ups, in the roll-down's order";
  EXPECT_EQ(Indexes(*list), (std::vector<int>{14, 15, 4, 8, 1, 3}));
  ASSERT_NE(list->getIndexPPDControl(kRGBOverrideIndex), nullptr);
  EXPECT_STREQ(list->getIndexPPDControl(kRGBOverrideIndex)->Keyword(), "*QWRGBOverride");
  EXPECT_STREQ(list->getIndexPPDControl(kBlkOverprintIndex)->Keyword(), "*QWBlkOverprint");
  EXPECT_EQ(list->getIndexPPDControl(kSpotColorsIndex), nullptr);
  EXPECT_EQ(list->getIndexPPDControl(17), nullptr);
  EXPECT_EQ(EventsOf(generation), (std::vector<std::string>{"start 4", "update 1", "update 2", "update 3", "update 4",
                                                            "update 4", "end 5", "done"}));
  EXPECT_TRUE(items.isCurrentEvent(headless::PostedEvents().back()));

  // A dynamic option sends its block; another server-fed option the PPD's
  // PostScript of the server's choice, leaving the PPD's own choice alone.
  PigmoraItem* source = list->findByKeyword("*QWRGBOverride");
  ASSERT_NE(dynamic_cast<PigmoraBIDIItem*>(source), nullptr);
  EXPECT_STREQ(source->getValueItemName(nullptr, 0), "sRGB IEC61966-2.1");
  const std::vector<std::string> blocks = ExpertBlocks(items);
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0], "%%BeginFeature: *QWRGBOtherGamma G22\n/QWGamma 2.2 def\n%%EndFeature\n");
  EXPECT_EQ(blocks[3], "%%BeginFeature: *QWPureBlack On\n/QWPB true def\n%%EndFeature\n");
  EXPECT_EQ(blocks[4],
            "%%BeginFeature: *QWRGBOverride SRGB\n /KQZsetDynamicOption where\n"
            "        { pop (*QWRGBOverride) (SRGB) KQZsetDynamicOption } if\n%%EndFeature\n");
  auto* plainBlack = static_cast<PPDXPopupControl*>(list->getIndexPPDControl(kPureBlackIndex));
  plainBlack->SetValue(2);
  list->findByKeyword("*QWPureBlack")->setValue(1);
  PigmoraPPDItem twin(plainBlack);
  EXPECT_EQ(list->itemPostScript(list->findByKeyword("*QWPureBlack"), nullptr, 0),
            -int32_t(std::string("%%BeginFeature: *QWPureBlack On\n/QWPB true def\n%%EndFeature\n").size()));
  EXPECT_EQ(plainBlack->GetValue(), 2) << "the twin keeps the PPD's own choice";
  // Nothing chosen on the server's side: the twin's own choice goes.
  list->findByKeyword("*QWPureBlack")->setValue(0);
  EXPECT_EQ(list->itemPostScript(list->findByKeyword("*QWPureBlack"), nullptr, 0),
            -int32_t(std::string("%%BeginFeature: *QWPureBlack Off\n/QWPB false def\n%%EndFeature\n").size()));
}

// A server-fed custom-RGB setting replaces its twin in the list, in the
// twin's place; the twin still lends its PostScript.
TEST_F(ColourServer, AServerFedCustomRGBSettingReplacesItsTwin) {
  printserver::ServerData data = ColourOffice();
  data.devices[0].colour.keys.push_back({"*QWRGBOtherGamma", "G22", {"G18", "G22"}});
  start(data);
  ExpertColorFeatures& items = Features();
  StartFetch(items);
  AwaitFetch(items);
  PigmoraBIDIItemList* list = ServerList(items);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Keywords(*list), (std::vector<std::string>{"*QWRGBOtherGamma", "*QWRGBOtherWtPt", "*QWOutProfile",
                                                       "*QWPureBlack", "*QWRGBOverride", "*QWSimulation"}));
  EXPECT_EQ(Indexes(*list), (std::vector<int>{14, 15, 4, 8, 1, 3}));
  PigmoraItem* gamma = list->findByKeyword("*QWRGBOtherGamma");
  ASSERT_NE(dynamic_cast<PigmoraBIDIItem*>(gamma), nullptr) << "the server's item";
  EXPECT_EQ(dynamic_cast<PigmoraBIDIItem*>(list->findByKeyword("*QWRGBOtherWtPt")), nullptr);
  EXPECT_STREQ(list->getIndexPPDControl(kRGBOtherGammaIndex)->Keyword(), "*QWRGBOtherGamma");
  gamma->setValue(gamma->getValueByKeyword("G18"));
  std::vector<std::string> blocks;
  for (const std::string& block : ExpertBlocks(items))
    if (block.find("*QWRGBOtherGamma") != std::string::npos) blocks.push_back(block);
  EXPECT_EQ(blocks, (std::vector<std::string>{"%%BeginFeature: *QWRGBOtherGamma G18\n/QWGamma 1.8 def\n%%EndFeature\n"}));
}

// Each question of a fetch goes to the server once: the questions of the
// device-link look-ups, pair by pair, in their order, without the repeats.
TEST_F(ColourServer, AFetchAsksTheServerEachQuestionOnce) {
  const printserver::ServerData data = ColourOffice();
  PigmoraBIDIItemList* list = FetchWithDeviceLinks(data);
  ASSERT_NE(list, nullptr);
  auto options = [](PigmoraItem* item) {
    std::vector<std::string> out;
    for (int32_t n = 1; const char* keyword = item->getNthKeyword(n); ++n) out.push_back(keyword);
    return out;
  };
  // The questions each (source, output) pair asks.
  const auto& profiles = data.devices[0].colour.profiles;
  std::vector<std::string> expected;
  auto ask = [&expected](const std::string& question) {
    if (std::find(expected.begin(), expected.end(), question) == expected.end()) expected.push_back(question);
  };
  for (const char* source : {"*QWRGBOverride", "*QWSimulation"}) {
    for (const std::string& s : options(list->findByKeyword(source))) {
      for (const std::string& o : options(list->findByKeyword("*QWOutProfile"))) {
        ask("map " + s);
        if (!profiles.count(s)) continue;
        ask("map " + o);
        if (!profiles.count(o)) continue;
        ask("link " + profiles.at(s).value_or("") + " " + profiles.at(o).value_or(""));
      }
    }
  }
  // The questions asked, and the strings of the look-ups (the link names).
  std::vector<std::string> asked;
  std::vector<std::string> strings;
  for (const auto& call : server_->calls()) {
    if (call.operation == "ICCM_mapDescriptionToProfile") asked.push_back("map " + call.items[1].text);
    if (call.operation == "ICCM_doesDeviceLinkProfileExist")
      asked.push_back("link " + call.items[3].text + " " + call.items[2].text);
    if (!asked.empty() && call.operation.rfind("LOCL_getString", 0) == 0) {
      std::string question = call.operation;
      for (const auto& item : call.items) question += "|" + item.text;
      strings.push_back(question);
    }
  }
  EXPECT_EQ(asked, expected);
  std::sort(strings.begin(), strings.end());
  EXPECT_EQ(std::adjacent_find(strings.begin(), strings.end()), strings.end()) << "a string asked twice";
}

// Fetches started again while the one before hands its result over
// (ThreadSanitizer watches the fetch's error field).
TEST_F(ColourServer, RestartingFetchesWhileTheyEnd) {
  start(ColourOffice());
  server_->stop();  // each fetch ends at once: the server cannot be reached
  ExpertColorFeatures& items = Features();
  items.updatePigmoraSettings(nullptr, true, "127.0.0.1", false);
  for (int i = 0; i < 20; ++i) {
    items.getExpertColorFeaturesAsync(&handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
  }
  AwaitFetch(items);
  EXPECT_EQ(items.getPigmoraErr(), uint32_t(kPigmoraConnErr));
}

TEST_F(ColourServer, AnotherFetchReconcilesTheServersPopUps) {
  start(ColourOffice());
  ExpertColorFeatures& items = Features();
  StartFetch(items);
  AwaitFetch(items);
  ServerList(items)->findByKeyword("*QWPureBlack")->setValue(2);
  const int32_t controls = model->GetControls()->Size();
  StartFetch(items);
  AwaitFetch(items);
  ASSERT_NE(ServerList(items), nullptr);
  EXPECT_EQ(model->GetControls()->Size(), controls) << "no second pop-up per key";
  EXPECT_STREQ(ServerList(items)->findByKeyword("*QWPureBlack")->getValueKeyword(), "Off")
      << "the user's choice stays while the server offers it";
}

TEST_F(ColourServer, DeviceLinksOfTheSelectedSourceAndOutput) {
  start(ColourOffice());
  const std::string ppd =
      models.Write(ColourPPD(ColorMode() + PopupDecl("*QWPureBlack", "Black", {{"On", "On", ""}}, "On") +
                             "*%VEKSpecialOption *DeviceLink: True\n"),
                   "links.ppd");
  ExpertColorFeatures& items = Features(ppd);
  EXPECT_TRUE(items.hasDeviceLinkOption());
  StartFetch(items);
  AwaitFetch(items);
  PigmoraBIDIItemList* list = ServerList(items);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->getDeviceLinks(), nullptr);
  PigmoraItem* source = list->findByKeyword("*QWRGBOverride");  // NONE, SRGB, ADOBE
  PigmoraItem* output = list->findByKeyword("*QWOutProfile");   // Default, Plain, Glossy
  PigmoraItem* simulation = list->findByKeyword("*QWSimulation");
  ASSERT_TRUE(source && output && simulation);
  struct Case {
    uint32_t source, output;
    const char* name;
  } cases[] = {{2, 2, "sRGB to plain paper"},
               {2, 1, nullptr},
               {3, 2, nullptr},
               {1, 2, nullptr},
               {3, 1, nullptr}};  // ADOBE to Default exists, but has no localized name
  for (const Case& c : cases) {
    source->setValue(c.source);
    output->setValue(c.output);
    const char* name = items.RGBSeparationDeviceLinkExists(source, output);
    if (c.name)
      EXPECT_STREQ(name, c.name) << c.source << "/" << c.output;
    else
      EXPECT_EQ(name, nullptr) << c.source << "/" << c.output;
  }
  EXPECT_EQ(items.CYMKSimulationDeviceLinkExists(simulation, output), nullptr);
  EXPECT_EQ(items.RGBSeparationDeviceLinkExists(nullptr, output), nullptr);
}

// A link whose localized name is longer than the name buffer is still in
// use: the dialog shows its name cut to the whole characters that fit.
TEST_F(ColourServer, ALongDeviceLinkNameIsCutNotLost) {
  printserver::ServerData data = ColourOffice();
  const std::string longName = "sRGB to plain paper " + std::string(300, 'Y');
  for (auto& [key, text] : data.strings["en_US"].plain)
    if (key == "LINK_SRGB_PLAIN") text = longName;
  PigmoraBIDIItemList* list = FetchWithDeviceLinks(data);
  ASSERT_NE(list, nullptr);
  PigmoraItem* source = list->findByKeyword("*QWRGBOverride");
  PigmoraItem* output = list->findByKeyword("*QWOutProfile");
  ASSERT_TRUE(source && output);
  source->setValue(2);
  output->setValue(2);
  const char* name = features->RGBSeparationDeviceLinkExists(source, output);
  ASSERT_NE(name, nullptr) << "the link is in use";
  EXPECT_EQ(std::string(name), longName.substr(0, 255));
}

// Each failure of a fetch has its own code, and so its own text: the server
// not reached (also a connection lost on the way), no colour product, no
// device, the colour settings refused, their walk failed.
TEST_F(ColourServer, FetchErrorsReachTheErrorFieldAndThePane) {
  // A colour-settings operation answered with a code of the server's own.
  auto answering = [](const char* operation, int32_t code) {
    return [operation, code](printserver::PrintServerConfig& config) {
      config.handlers[operation].run = [code](const std::vector<printserver::Item>&, printserver::ReplyWriter& out,
                                              printserver::CallContext&) { return printserver::code(out, code); };
    };
  };
  auto data = [](std::function<void(printserver::ServerData&)> change) {
    return [change](printserver::PrintServerConfig& config) { change(config.data); };
  };
  struct Case {
    const char* name;
    std::function<void(printserver::PrintServerConfig&)> change;
    bool listening;
    uint32_t error;
    const char* reached = nullptr;  // an operation the server answered
  } cases[] = {
      {"nothing listening", [](printserver::PrintServerConfig&) {}, false, kPigmoraConnErr},
      {"connection lost in the walk", [](printserver::PrintServerConfig& c) { c.closeAfterCalls = 14; }, true,
       kPigmoraConnErr, "CLDF_getCurrentKey"},
      {"no colour product", data([](printserver::ServerData& d) { d.features.pop_back(); }), true,
       kPigmoraNotSupportedErr},
      {"no colour services", data([](printserver::ServerData& d) { d.colourServices = false; }), true,
       kPigmoraNotSupportedErr},
      {"no device", data([](printserver::ServerData& d) { d.devices.clear(); }), true, kPigmoraDeviceErr},
      {"device unknown to the colour service", answering("CLDF_openSession", 1), true, kPigmoraSessionErr},
      {"open refused", answering("CLDF_openSession", -42), true, kPigmoraSessionErr},
      {"walk failed", answering("CLDF_getNextValue", -42), true, kPigmoraSettingsReadErr},
  };
  for (const Case& c : cases) {
    printserver::PrintServerConfig config;
    config.data = ColourOffice();
    c.change(config);
    start(std::move(config));
    if (!c.listening) server_->stop();
    headless::ClearPostedEvents();
    ExpertColorFeatures& items = Features();
    const UInt32 generation = StartFetch(items);
    AwaitFetch(items);
    EXPECT_EQ(items.getPigmoraErr(), c.error) << c.name;
    EXPECT_EQ(items.getExpertColorFeatures(), nullptr) << c.name;
    const std::vector<std::string> events = EventsOf(generation);
    EXPECT_NE(std::find(events.begin(), events.end(), "error " + std::to_string(c.error)), events.end()) << c.name;
    EXPECT_EQ(events.back(), "done") << c.name;
    features.reset();
    if (c.reached) {
      EXPECT_FALSE(callsOf(c.reached).empty()) << c.name;
    }
    server_->stop();
    server_.reset();
  }
}

TEST_F(ColourServer, AFetchReplacedOrCancelledLeavesNoTrace) {
  startWith([](printserver::PrintServerConfig& config) {
    config.data = ColourOffice();
    config.replyDelayMs = 20;
  });
  ExpertColorFeatures& items = Features();
  const UInt32 first = StartFetch(items);
  std::this_thread::sleep_for(50ms);
  const UInt32 second = StartFetch(items);
  EXPECT_EQ(second, first + 1);
  AwaitFetch(items);
  EXPECT_EQ(items.getPigmoraErr(), 0u);
  EXPECT_NE(ServerList(items), nullptr);
  for (EventRef event : headless::PostedEvents()) {
    const UInt32 generation = GetEventQueryGeneration(event);
    EXPECT_TRUE(generation == first || generation == second);
    EXPECT_EQ(items.isCurrentEvent(event), generation == second) << "the replaced fetch's events are stale";
  }
  EXPECT_EQ(EventsOf(second).back(), "done");

  // A cancel by the pane: no error, and none of the fetch's events are
  // current any more.
  const UInt32 third = StartFetch(items);
  std::this_thread::sleep_for(30ms);
  items.cancelExpertColorFeaturesAsync();
  EXPECT_EQ(items.getPigmoraErr(), 0u);
  EXPECT_EQ(items.currentFetch(), 0u);
  EXPECT_EQ(items.getExpertColorFeatures(), nullptr);
  EXPECT_NE(third, 0u);
  for (EventRef event : headless::PostedEvents()) EXPECT_FALSE(items.isCurrentEvent(event));
}

// A server that accepts and never answers: a fetch's worker waits in the
// connect, whose time-outs here last a day, yet an address change, a
// rebuild of the pane's data and its deletion stop the fetch, and the
// summary and the PostScript wait for it at most their bound and stop it:
// each time the cancel ends the worker, none is let go at the join bound.
TEST_F(ColourServer, AServerThatNeverAnswersNeverHoldsTheDialog) {
  testing_wire::ScopedTiming day(testing_wire::DayLongTimeouts);
  startWith([](printserver::PrintServerConfig& config) {
    config.data = ColourOffice();
    config.silent = true;
  });
  TempHome home;
  ColourSession dialog(kExamplePPD);
  auto ended = [] { return VEKThread::releasedRunning() == 0; };
  std::unique_ptr<PigmoraData> data = dialog.Data();
  auto fetch = [&] {
    data->AddProgressHandler(&handler, true);
    data->UpdateSettings(nullptr, true, "127.0.0.1", true);
  };
  // Until the fetch's worker has gone to connect to the server (its
  // "connecting" step is posted just before), and a little longer.
  auto connected = [&] {
    const UInt32 generation = data->GetColorFeatures()->currentFetch();
    auto connecting = [&] {
      const std::vector<std::string> events = EventsOf(generation);
      return std::find(events.begin(), events.end(), "update 1") != events.end();
    };
    for (int i = 0; i < 10000 && !connecting(); ++i) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(data->GetColorFeatures()->isFetching());
  };

  fetch();
  connected();
  fetch();
  EXPECT_TRUE(ended()) << "an address change";
  connected();
  data->SetPrintModeTitle(CFSTR("Print Mode"));
  data->SetColorModeValue(CFSTR("Standard"), PigmoraData::kStandardMode);
  Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
  bool enabled = true;
  data->GetSummaryLine(title, value, enabled);
  EXPECT_TRUE(ended()) << "the summary";
  EXPECT_FALSE(data->GetColorFeatures()->isFetching());
  EXPECT_EQ(data->GetColorFeatures()->getPigmoraErr(), 0u) << "a fetch the pane stopped reports nothing";
  fetch();
  connected();
  OSStatus status = 1;
  status = data->OutPostscriptData(dialog.job);
  EXPECT_TRUE(ended()) << "the PostScript";
  EXPECT_EQ(status, noErr);
  fetch();
  connected();
  data.reset();
  data = dialog.Data();
  EXPECT_TRUE(ended()) << "a rebuild";
  fetch();
  connected();
  data.reset();
  EXPECT_TRUE(ended()) << "the pane's end";
}

// A server build over a model without the colour roll-down ends with error
// 6, reported through the fetch's gate once out of it.
TEST_F(ColourServer, AServerBuildWithoutTheColourRollDownReportsIt) {
  start(ColourOffice());
  Document plain = models.Parse(ppdparse::PPD("*PCFileName: \"TRV9000.PPD\"\n"));
  BackgroundQuery query(ExpertColorFeatures::kFetchJoinBound);
  QueryGate gate(query.Begin());
  GatedProgress progress(gate, &handler);
  handler.setGeneration(query.Current());
  PigmoraBIDIItemList list(plain.get(), "127.0.0.1", &progress, false, &gate);
  EXPECT_FALSE(list.isValid());
  EXPECT_EQ(list.getPigmoraErr(), uint32_t(kPigmoraNotSupportedErr));
  EXPECT_EQ(progress.lastError(), uint32_t(kPigmoraNotSupportedErr));
  const std::vector<std::string> events = EventsOf(query.Current());
  EXPECT_NE(std::find(events.begin(), events.end(), "error 6"), events.end());
}

// A cancel aborts the server call in flight: the worker, joined or let go,
// ends on the cancel instead of waiting for the reply, due only after a day.
TEST_F(ColourServer, ACancelAbortsTheCallInFlight) {
  testing_wire::ScopedTiming day(testing_wire::DayLongTimeouts);
  startWith([](printserver::PrintServerConfig& config) {
    config.data = ColourOffice();
    config.operationDelayMs["CLDF_getCurrentKey"] = 86400 * 1000;
  });
  ExpertColorFeatures& items = Features();
  const UInt32 generation = StartFetch(items);
  auto walking = [&] {
    const std::vector<std::string> events = EventsOf(generation);
    return std::find(events.begin(), events.end(), "update 3") != events.end();
  };
  for (int i = 0; i < 20000 && !walking(); ++i) std::this_thread::sleep_for(1ms);
  for (int i = 0; i < 20000 && countOf("CLDF_getCurrentKey") == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(items.isFetching());
  items.cancelExpertColorFeaturesAsync();
  while (VEKThread::releasedRunning() > 0) std::this_thread::sleep_for(1ms);
  EXPECT_LT(countOf("CLDF_getCurrentKey"), 2u) << "the walk went no further";
  EXPECT_GE(server_->stats().cancelMarkers, 1) << "the server was asked to end the call";
}

}  // namespace
