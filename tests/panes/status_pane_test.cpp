// The printer-status pane against the simulated print server: what it shows
// of trays, supplies and messages, its summary, the progress of a query
// that reaches nothing, a server that never answers, refreshing during a
// query, the address dialog and the PPD's two consumable options.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../client/scoped_timing.h"
#include "../support/closed_port.h"
#include "client/api/timing.h"
#include "status/PrinterInfoProgressHandler.h"
#include "status_test_util.h"
#include "threads/ProgressEvents.h"
#include "ui/UI_IPAddressPanel.h"

namespace {

using namespace statora;

using namespace std::chrono_literals;
using status_test::Printer;
using status_test::StaticText;
using status_test::StatusPane;
using Clock = std::chrono::steady_clock;

constexpr const char* kOffice =
    "message = Ready\n"
    "input = TRAY_1 | 500 | 250 | A4 | PLAIN\n"
    "input = TRAY_2 | 250 | 5\n"
    "tray = first | Plain | 500 | 250 | Legal\n"
    "tray = second | Plain | 250 | 5 | Letter\n"
    "supply = ATTR_VPMCV6 | 100 | 40\n"
    "supply = ATTR_VPMCV9 | 200 | 10\n"
    "supply = ATTR_VPMCV1 | 100 | -2\n";

bool IsRed(ControlRef control) {
  const ControlFontStyleRec style = headless::StateOf(control).fontStyle;
  return (style.flags & kControlUseForeColorMask) && style.foreColor.red == 0xFF00 && style.foreColor.green == 0;
}

// The status pane's events posted since the last clear: "start:1",
// "error", "update:5", "hide:0", "done" (the completion).
std::vector<std::string> QueryEvents() {
  std::vector<std::string> seen;
  for (EventRef event : headless::PostedEvents()) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    if (GetEventClass(event) == kEventClassCommand) {
      if (command.commandID == kCmdGotData.commandID) seen.push_back("done");
      continue;
    }
    if (GetEventClass(event) != kPrinterInfoEventClass) continue;
    UInt32 code = 0;
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    switch (command.attributes) {
      case 100:
        seen.push_back("start:" + std::to_string(code));
        break;
      case 101:
        seen.push_back("hide:" + std::to_string(code));
        break;
      case 102:
        seen.push_back("update:" + std::to_string(code));
        break;
      case 103:
        seen.push_back("error");
        break;
    }
  }
  return seen;
}

// ---- What the pane shows ---------------------------------------------------------

TEST_F(StatusPane, BeforeAnyQueryTheSummaryIsTheOneLineNA) {
  Build();
  EXPECT_EQ(Summary(), (std::vector<std::string>{"N/A: N/A"}));
  EXPECT_EQ(Summary(), (std::vector<std::string>{"N/A: N/A"})) << "a second summary starts again";
}

TEST_F(StatusPane, APrinterWithTraysAndSupplies) {
  StartServer(Printer(kOffice));
  ListPrinter();
  Build(Served(""));
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  UI_PrinterInfo& display = *mPanel->Display();
  EXPECT_TRUE(display.IsConnected());
  ASSERT_EQ(display.GetTrayCount(), 2);
  ASSERT_EQ(display.GetTonerCount(), 3);

  // Trays: the localized name, the media (the tray record's when the
  // attributes give none), the percentage.
  EXPECT_EQ(StaticText(Find(0, kTrayTitleBase)), "Upper tray (A4 paper)");
  EXPECT_EQ(StaticText(Find(0, kTrayLevelBase)), "50%");
  EXPECT_EQ(StaticText(Find(0, kTrayTitleBase + 1)), "Lower tray (Letter)");
  EXPECT_EQ(StaticText(Find(0, kTrayLevelBase + 1)), " 2%");
  EXPECT_FALSE(headless::StateOf(Find(0, kTrayTitleBase + 2)).visible);

  // Supplies: letters from the table, red at 10 or below, an unknown level
  // blank.
  const struct {
    const char* letter;
    const char* level;
    bool red;
  } toner[] = {{"C", "40", false}, {"K", "5", true}, {"N/F", " ", false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(StaticText(Find(0, kTonerLetterBase + i)), toner[i].letter) << i;
    EXPECT_EQ(StaticText(Find(0, kTonerLevelBase + i)), toner[i].level) << i;
    EXPECT_EQ(IsRed(Find(0, kTonerLevelBase + i)), toner[i].red) << i;
    EXPECT_TRUE(headless::StateOf(Find(0, kTonerLetterBase + i)).visible);
  }
  EXPECT_FALSE(headless::StateOf(Find(0, kTonerLetterBase + 3)).visible);

  EXPECT_EQ(ShownIcons(), (std::vector<SInt32>{kIconReady}));
  EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "Ready");
  EXPECT_EQ(Summary(), (std::vector<std::string>{"Toner Levels: C 40%, K 5%, N/F", "Upper tray (A4 paper):  50%",
                                                 "Lower tray (Letter):  2%"}));
  EXPECT_EQ(mServer->stats().connections, 1) << "one query";
}

TEST_F(StatusPane, TheStatusIconAndTextFollowTheMessages) {
  const struct {
    const char* lines;
    SInt32 icon;
    const char* text;
    bool red;
  } cases[] = {
      {"", kIconReady, "", false},
      {"message = Ready\n", kIconReady, "Ready", false},
      {"message = Ready\nmessage2 = Paper jam\n", kIconMessage, "Paper jam", true},
      {"message2 = Toner low\n", kIconMessage, "Toner low", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    StartServer(Printer(c.lines));
    ListPrinter();
    Build(Served(""));
    mPanel->Show();
    ASSERT_TRUE(AwaitQuery());
    EXPECT_EQ(ShownIcons(), (std::vector<SInt32>{c.icon}));
    ControlRef text = Find(FOUR_CHAR_CODE("StaT"), 1002);
    EXPECT_EQ(StaticText(text), c.text);
    EXPECT_EQ(IsRed(text), c.red);
    EXPECT_EQ(Summary(), (std::vector<std::string>{"N/A: N/A"})) << "no supplies: no toner line";
    mPanel.reset();
    mServer->stop();
  }
}

// A server that counts ten trays and nine colorants fills what the display
// keeps: eight and seven.
TEST_F(StatusPane, ServerCountsAreCappedAtWhatTheDisplayKeeps) {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "input = T" + std::to_string(i) + " | 10 | 5 | M | K\n";
  for (int i = 1; i <= 9; ++i) lines += "supply = ATTR_VPMCV6 | 100 | 50\n";
  StartServer(Printer(lines));
  ListPrinter();
  Build(Served(""));
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  EXPECT_EQ(mPanel->Display()->GetTrayCount(), kMaxTrays);
  EXPECT_EQ(mPanel->Display()->GetTonerCount(), kMaxColorants);
  const std::vector<std::string> summary = Summary();
  ASSERT_EQ(summary.size(), 9u);
  EXPECT_EQ(summary[8], "T8 (M):  50%");
}

// Levels written by the display: percentages, or loaded and empty in
// bin-paper-level mode; a drawn fill never passes its frame.
TEST_F(StatusPane, LevelLabelsAndBinPaperMode) {
  for (const bool binPaper : {false, true}) {
    SCOPED_TRACE(binPaper ? "bin paper level" : "percentages");
    Build(binPaper ? status_test::kExamplePPD : Served(""));
    UI_PrinterInfo& display = *mPanel->Display();
    ASSERT_EQ(display.ShowsBinPaperLevel(), binPaper);
    display.Initialize();
    PrinterInfoResults results;
    results.connected = true;
    for (int32_t level : {0, 5, 50, 100}) {
      TrayInfo tray(CFStringCreateWithCString(nullptr, "T", kCFStringEncodingUTF8), nullptr, nullptr, 100);
      tray.SetTrayLevel(level);
      results.DumpTrayInfo(tray, results.trayCount++);
    }
    DeviceColorInfo full(CFStringCreateWithCString(nullptr, "ATTR_VPMCV9", kCFStringEncodingUTF8), 100, 250);
    results.DumpColorInfo(full, results.tonerCount++);
    display.StoreResults(std::move(results));
    headless::ClearDisplayList(mWindow);
    display.UpdateUI();
    const std::vector<std::string> expected =
        binPaper ? std::vector<std::string>{"Tray Empty", "Paper Loaded", "Paper Loaded", "Paper Loaded"}
                 : std::vector<std::string>{"0%", " 5%", "50%", "100%"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(StaticText(Find(0, kTrayLevelBase + i)), expected[size_t(i)]) << i;
    EXPECT_EQ(StaticText(Find(0, kTonerLevelBase)), "100") << "what the bar shows";
    // The black fill of the supply at 250 percent stays inside its frame.
    Rect area;
    GetControlBounds(Find(FOUR_CHAR_CODE("TonR"), 1000), &area);
    const SInt16 frameTop = SInt16(area.bottom - 5 - 78);
    for (const headless::DisplayItem& item : headless::DisplayList(mWindow)) {
      if (item.op == headless::DisplayOp::PaintRect && item.rect.left == area.left + 4) {
        EXPECT_GT(item.rect.top, frameTop) << "fill from " << item.rect.top;
      }
    }
    mPanel.reset();
  }
}

TEST_F(StatusPane, HiddenTonerShowsTheNoticeButKeepsTheSummaryLine) {
  StartServer(Printer(kOffice));
  ListPrinter();
  Build(Served("*%VEKSpecialOption *QWConsumableHideToner: true\n"));
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  ControlRef notice = Find(FOUR_CHAR_CODE("StaT"), 1004);
  EXPECT_TRUE(headless::StateOf(notice).visible);
  Rect area, bounds;
  GetControlBounds(Find(FOUR_CHAR_CODE("TonR"), 1000), &area);
  GetControlBounds(notice, &bounds);
  EXPECT_EQ(bounds.top, area.top);
  EXPECT_EQ(bounds.left, area.left + 2 + ((area.right - (area.left + 2)) - (bounds.right - bounds.left)) / 2);
  // The notice is read whole: one line, inside its bounds.
  headless::ClearDisplayList(mWindow);
  headless::Redraw(mWindow, true);
  std::vector<std::string> shown;
  for (const headless::DisplayItem& item : headless::DisplayList(mWindow)) {
    if (item.op != headless::DisplayOp::Text || item.rect.left < bounds.left || item.rect.right > bounds.right ||
        item.rect.top < bounds.top || item.rect.top >= bounds.bottom)
      continue;
    shown.push_back(item.text);
    EXPECT_LE(item.rect.bottom, bounds.bottom) << item.text;
  }
  EXPECT_FALSE(shown.empty());
  for (const std::string& text : shown) EXPECT_EQ(text, StaticText(notice));
  for (int i = 0; i < kMaxColorants; ++i) EXPECT_FALSE(headless::StateOf(Find(0, kTonerLevelBase + i)).visible);
  EXPECT_EQ(Summary().front(), "Toner Levels: C 40%, K 5%, N/F");
}

// ---- Queries that reach nothing ------------------------------------------------

// A query that does not get the printer's status: nothing listens at the
// address, or a call of the query times out (the client's second
// shortened, so that the pane's time-out is half a second). Either ends as
// not connected: one beep, the not-connected icon and text, "N/A", and
// nothing of what was read before the time-out.
TEST_F(StatusPane, AQueryWithoutThePrintersStatusEndsAsNotConnected) {
  struct FastSeconds {
    trpc_timing saved = trpc_timing_get();
    FastSeconds() {
      trpc_timing fast = saved;
      fast.second_ms = 100;
      trpc_timing_set_for_testing(fast);
    }
    ~FastSeconds() { trpc_timing_set_for_testing(saved); }
  } fast;
  const struct {
    const char* what;
    bool listening;
    std::vector<std::string> events;
  } cases[] = {
      {"nothing listening", false, {"start:1", "error", "update:5", "hide:0", "done"}},
      {"a call timing out", true, {"start:1", "update:8", "error", "update:5", "hide:0", "done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.listening) {
      printserver::PrintServerConfig config;
      config.data = Printer(kOffice);
      config.operationDelayMs["DEV_getMessages"] = 3000;
      StartServer(std::move(config));
    } else {
      meltrin_set_default_port(ClosedPort());
    }
    ListPrinter();
    Build(Served(""));
    headless::ClearPostedEvents();
    headless::ResetBeeps();
    mPanel->Show();
    ASSERT_TRUE(AwaitQuery());
    EXPECT_EQ(QueryEvents(), c.events);
    EXPECT_EQ(headless::BeepCount(), 1);
    EXPECT_EQ(ShownIcons(), (std::vector<SInt32>{kIconNotConnected}));
    EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "Printer not reachable");
    EXPECT_FALSE(mPanel->Display()->IsConnected());
    EXPECT_EQ(mPanel->Display()->GetTrayCount(), 0);
    EXPECT_FALSE(headless::StateOf(Find(0, kTrayTitleBase)).visible);
    EXPECT_EQ(Summary(), (std::vector<std::string>{"N/A: N/A"}));
    mPanel.reset();
    if (mServer) mServer->stop();
  }
}

// The dialog's operations never wait for the server: one that accepts and
// never answers holds the connect (whose time-outs here last a day) until
// the refresh's cancel aborts it, and the pane joins its worker; a worker
// the cancel did not end would be let go at the join bound and counted.
TEST_F(StatusPane, AServerThatNeverAnswersCannotFreezeTheDialog) {
  testing_wire::ScopedTiming day(testing_wire::DayLongTimeouts);
  printserver::PrintServerConfig config;
  config.silent = true;
  StartServer(std::move(config));
  ListPrinter();
  Build();
  mPanel->Show();
  ControlRef refresh = Find(FOUR_CHAR_CODE("cUpd"), 1000);
  EXPECT_FALSE(IsControlEnabled(refresh)) << "the query runs";
  ASSERT_TRUE(headless::PumpUntil([&] { return mServer->stats().connections == 1; }, 20));
  mPanel->UpdatePrinterInfoUI();  // a refresh
  EXPECT_EQ(VEKThread::releasedRunning(), 0) << "the cancel ended the query's worker";
  ASSERT_TRUE(headless::PumpUntil([&] { return mServer->stats().connections == 2; }, 20));
  mPanel.reset();  // the pane goes
  EXPECT_EQ(VEKThread::releasedRunning(), 0) << "the cancel ended the query's worker";
}

// A query stopped while its error and completion wait in the window's
// queue (the pane went: a re-initialising Sync makes the next pane on the
// same window): the next pane's query never takes them for its own, so no
// beep, no stale "not connected", no refresh button enabled too early.
TEST_F(StatusPane, AStoppedQuerysEventsNeverReachTheNextPane) {
  meltrin_set_default_port(ClosedPort());
  ListPrinter();
  Build();
  headless::ClearPostedEvents();
  headless::ResetBeeps();
  mPanel->Show();
  const auto posted = [] {
    const std::vector<std::string> events = QueryEvents();
    return std::find(events.begin(), events.end(), "done") != events.end();
  };
  for (const auto deadline = Clock::now() + 20s; !posted() && Clock::now() < deadline;)
    std::this_thread::sleep_for(5ms);  // the dialog's thread does not pump
  ASSERT_TRUE(posted());
  mPanel.reset();
  mData.reset();

  printserver::PrintServerConfig config;
  config.data = Printer(kOffice);
  config.operationDelayMs["DEV_getMessages"] = 500;
  StartServer(std::move(config));
  Build(Served(""));
  mPanel->Show();
  headless::PumpEvents();  // the stopped query's events are dispatched now
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_TRUE(ShownIcons().empty());
  EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "");
  EXPECT_FALSE(IsControlEnabled(Find(FOUR_CHAR_CODE("cUpd"), 1000))) << "the new query still runs";
  ASSERT_TRUE(AwaitQuery());
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(ShownIcons(), (std::vector<SInt32>{kIconReady}));
  EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "Ready");
}

// A long address ends with an ellipsis inside its place; the address
// itself stays whole.
TEST_F(StatusPane, ALongAddressEndsWithAnEllipsis) {
  Build();
  const std::string address = "printer-on-the-second-floor.office.example.com";
  headless::ClearDisplayList(mWindow);
  mPanel->AddressPanel()->setIPAddress(address.c_str());
  EXPECT_EQ(std::string(mPanel->AddressPanel()->address()), address);
  const headless::ControlState* shown = nullptr;
  const std::vector<headless::ControlState> controls = headless::Controls(mWindow);
  for (const headless::ControlState& c : controls)
    if (c.text.rfind("printer-on", 0) == 0) shown = &c;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text.substr(shown->text.size() - 3), "\xe2\x80\xa6") << shown->text;
  bool drawn = false;
  for (const headless::DisplayItem& item : headless::DisplayList(mWindow)) {
    if (item.op != headless::DisplayOp::Text || item.text != shown->text) continue;
    drawn = true;
    EXPECT_LE(item.rect.right, shown->bounds.right);
  }
  EXPECT_TRUE(drawn);
}

// ---- Refreshing -------------------------------------------------------------------

// The first query's messages call answers late, with another message than
// the calls after it. A refresh meanwhile cancels it: its results never
// reach the display, not even once it ends.
TEST_F(StatusPane, ARefreshDuringAQueryDropsTheQueryBefore) {
  printserver::PrintServerConfig config;
  config.data = Printer(kOffice);
  auto calls = std::make_shared<std::atomic<int>>(0);
  config.handlers["DEV_getMessages"].run = [calls](const std::vector<printserver::Item>&, printserver::ReplyWriter& out,
                                                   printserver::CallContext&) {
    const bool first = (*calls)++ == 0;
    if (first) std::this_thread::sleep_for(2500ms);
    out.number(0).text(nullptr).text(first ? "first query" : "second query");
    return std::optional<int32_t>();
  };
  StartServer(std::move(config));
  ListPrinter();
  Build(Served(""));
  mPanel->Show();
  ASSERT_TRUE(headless::PumpUntil([&] { return calls->load() == 1; }, 20));
  const UInt32 first = mPanel->Query().Current();
  mPanel->UpdatePrinterInfoUI();
  EXPECT_EQ(mPanel->Query().Current(), first + 1);
  ASSERT_TRUE(AwaitQuery());
  EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "second query");
  AwaitReleasedWorkers();  // the first query has ended too
  headless::PumpEvents(0.2);
  EXPECT_EQ(StaticText(Find(FOUR_CHAR_CODE("StaT"), 1002)), "second query");
  EXPECT_EQ(mPanel->Display()->GetTrayCount(), 2);
}

// The handler sits on the window and on the refresh button: one press, one
// query, also after the pane was shown and hidden several times.
TEST_F(StatusPane, OnePressStartsOneQuery) {
  StartServer(Printer(kOffice));
  ListPrinter();
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  for (int i = 0; i < 3; ++i) {
    mPanel->Hide();
    mPanel->Show();
    ASSERT_TRUE(AwaitQuery());
  }
  const UInt32 before = mPanel->Query().Current();
  const int connections = mServer->stats().connections;
  ASSERT_GE(headless::Click(Find(FOUR_CHAR_CODE("cUpd"), 1000)), 0);
  headless::PumpEvents();
  EXPECT_EQ(mPanel->Query().Current(), before + 1);
  ASSERT_TRUE(AwaitQuery());
  EXPECT_EQ(mServer->stats().connections, connections + 1);
}

// Switching two-way communication off stops the query and clears the
// display; its late completion does not draw it again.
TEST_F(StatusPane, TwoWayOffClearsTheDisplayForGood) {
  printserver::PrintServerConfig config;
  config.data = Printer(kOffice);
  config.operationDelayMs["DEV_getMessages"] = 1500;
  StartServer(std::move(config));
  ListPrinter();
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  ASSERT_EQ(mPanel->Display()->GetTrayCount(), 2);
  mPanel->UpdatePrinterInfoUI();
  mPanel->AddressPanel()->switchBidiMode(false);  // posts 'IPcb'
  headless::PumpEvents();
  EXPECT_EQ(mPanel->Query().Current(), 0u);
  EXPECT_EQ(mPanel->Display()->GetTrayCount(), 0);
  EXPECT_FALSE(headless::StateOf(Find(0, kTrayTitleBase)).visible);
  AwaitReleasedWorkers();
  headless::PumpEvents(2.0);
  EXPECT_EQ(mPanel->Display()->GetTrayCount(), 0);
  EXPECT_FALSE(headless::StateOf(Find(0, kTrayTitleBase)).visible);
  EXPECT_NE(ShownIcons(), (std::vector<SInt32>{kIconReady}));
  EXPECT_EQ(Summary(), (std::vector<std::string>{"N/A: N/A"}));
}

// ---- The address ------------------------------------------------------------------

// Without an address the pane asks for one; the address confirmed starts a
// query and goes into the preferences list, two-way off.
TEST_F(StatusPane, TheAddressDialogSetsTheAddress) {
  StartServer(Printer(kOffice));
  Build();
  bool asked = false;
  headless::AddResponder("Two Way Communcations", [&](WindowRef dialog) {
    asked = true;
    Owned<CFStringRef> text(makeString("127.0.0.1"));
    CFStringRef value = text;
    SetControlData(headless::FindControl(dialog, FOUR_CHAR_CODE("paed"), 0), kControlEntireControl,
                   kControlEditTextCFStringTag, sizeof value, &value);
    headless::Click(headless::FindControl(dialog, FOUR_CHAR_CODE("ok  "), 0));
  });
  mPanel->Show();
  ASSERT_TRUE(AwaitQuery());
  EXPECT_TRUE(asked);
  EXPECT_EQ(mPanel->Display()->GetServerAddress(), "127.0.0.1");
  EXPECT_EQ(mPanel->Display()->GetTrayCount(), 2);
  VEKMeltrinPrinterPList list;
  EXPECT_TRUE(CFEqual(list.Find(CFSTR("Office")), CFSTR("127.0.0.1")));
  EXPECT_FALSE(list.getIPEnabled(CFSTR("Office")));
}

}  // namespace
