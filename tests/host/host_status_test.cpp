// The printer-status pane in the host, end to end against the simulated
// print server, pdehost running as its own process (host_folder.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/closed_port.h"
#include "../support/window_geometry.h"
#include "dialog.h"
#include "host_folder.h"
#include "host_picture.h"
#include "printserver/server.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/Statora.plugin";
const std::string kScript = std::string(VEK_EXAMPLES) + "/scripts/status.script";
const std::string kOfficePrinter = std::string(VEK_EXAMPLES) + "/printserver/office-printer.txt";

std::unique_ptr<printserver::PrintServer> OfficeServer() {
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(kOfficePrinter, &config.data, &error)) << error;
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

// The office printer's server with its settings changed for a case.
std::unique_ptr<printserver::PrintServer> OfficeServerWith(
    const std::function<void(printserver::PrintServerConfig&)>& change) {
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(kOfficePrinter, &config.data, &error)) << error;
  change(config);
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

// Replaces the operation's answer from its `from`th call on (counting only
// the calls with a text item `named`, when given) with `answer`;
// the calls before are answered as usual.
void AnswerFrom(printserver::PrintServerConfig& config, const std::string& operation, int from,
                printserver::HandlerRun answer, const std::string& named = "") {
  auto calls = std::make_shared<std::atomic<int>>(0);
  printserver::HandlerRun usual = config.handlers[operation].run;
  config.handlers[operation].run = [=](const std::vector<printserver::Item>& in, printserver::ReplyWriter& out,
                                       printserver::CallContext& context) {
    const bool counted = named.empty() || std::any_of(in.begin(), in.end(), [&](const printserver::Item& item) {
                           return item.text == named;
                         });
    return counted && ++*calls >= from ? answer(in, out, context) : usual(in, out, context);
  };
}

std::optional<int32_t> CloseTheConnection(const std::vector<printserver::Item>&, printserver::ReplyWriter&,
                                          printserver::CallContext&) {
  return printserver::kCloseConnection;
}

// The pane's window as the host's text beside its picture gives it
// (--display-list): its size, its controls and what was drawn.
struct PaneText {
  struct Item {
    std::string what;  // "control", "paint", "text", "icon", ...
    std::string id;    // controls: "SIGN/n" or "n"
    Rect bounds{};     // controls' bounds, drawings' rect
    bool visible = false;
    std::string text;  // controls' text, text drawn, icon image
    std::string title;  // controls' title
    int icon = 0;
  };
  int width = 0, height = 0;
  std::vector<Item> controls, drawn;

  explicit PaneText(const std::string& file) {
    std::istringstream in(file);
    std::string line;
    bool drawing = false;
    while (std::getline(in, line)) {
      if (line == "drawn since the last snapshot:") {
        drawing = true;
        continue;
      }
      if (line.rfind("window ", 0) == 0) {
        std::sscanf(Field(line, "size").c_str(), "%dx%d", &width, &height);
        continue;
      }
      Item item;
      item.what = line.substr(0, line.find(' '));
      item.id = Field(line, "id");
      int l = 0, t = 0, r = 0, b = 0;
      std::sscanf(Field(line, drawing ? "rect" : "bounds").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
      item.bounds = Rect{SInt16(t), SInt16(l), SInt16(b), SInt16(r)};
      item.visible = Field(line, "visible") == "1";
      item.text = Unquoted(Field(line, drawing ? (item.what == "icon" ? "image" : "text") : "text"));
      if (!drawing) item.title = Unquoted(Field(line, "title"));
      item.icon = std::atoi(Field(line, "icon").c_str());
      (drawing ? drawn : controls).push_back(item);
    }
  }
  const Item* Control(const std::string& id) const {
    for (const Item& c : controls)
      if (c.what == "control" && c.id == id) return &c;
    return nullptr;
  }
  // The icons drawn, "id image", in order.
  std::vector<std::string> Icons() const {
    std::vector<std::string> icons;
    for (const Item& d : drawn)
      if (d.what == "icon") icons.push_back(std::to_string(d.icon) + " " + d.text);
    return icons;
  }

 private:
  // The value of " key=" in the line (a quoted value whole, quotes kept).
  static std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    if (line[start] != '"') return line.substr(start, line.find(' ', start) - start);
    size_t end = start + 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    return line.substr(start, end + 1 - start);
  }
  static std::string Unquoted(const std::string& value) {
    return value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value;
  }
};

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

const char* const kOfficeSummary =
    "GetSummaryText: 0\n"
    "  Toner Levels: C 62%, M 8%, Y 45%, K 90%\n"
    "  Tray 1 (A4):  70%\n"
    "  Tray 2 (Letter):  12%\n"
    "  Tray 3 (large capacity) (A3):  0%\n"
    "Close: 0\n";

// The demo's road: the printer listed at the server's address, the user
// waits for the answer, refreshes once and accepts.
TEST(HostStatus, TheOfficePrinterThroughTheDemoScript) {
  auto server = OfficeServer();
  HostFolder folder(server->port(), kBundle);
  const std::string png = folder.path() + "/status.png";
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", kScript, "--png", png});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  title: Printer Status\n"
                         "  kind: com.vek.print.pde.Statora\n"
                         "  creator: VEK2\n"
                         "  size: 525 x 260\n"
                         "Initialize: 0 (flags 0)\n"
                         "Open: 0\n"
                         "script:\n"
                         "  wait Refresh\n"
                         "  button Refresh\n"
                         "  wait Refresh\n"
                         "  ok\n"
                         "    the dialog closes\n"
                         "snapshot: " +
                         png +
                         "\n"
                         "Sync: 0\n" +
                         kOfficeSummary),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("print settings: 1 item\n  com.vek.print.pde.Statora = data"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
  EXPECT_EQ(server->stats().connections, 2) << "the query at Open and the refresh";
}

// Without an address the pane asks for one; the user types it in the
// address dialog, and it lands in the preferences list.
TEST(HostStatus, TheAddressDialogWritesThePreferencesList) {
  auto server = OfficeServer();
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--script", folder.Script("address 127.0.0.1\nwait Refresh\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  address 127.0.0.1\n"
                         "    the printer-address dialog: 127.0.0.1, OK\n"
                         "  wait Refresh\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(kOfficeSummary), std::string::npos) << run.out;
  const std::string list = ReadFile(folder.path() + "/Library/Preferences/VEK.MeltrinPrinter.plist");
  const size_t office = list.find("<string>Office</string>");
  ASSERT_NE(office, std::string::npos) << list;
  const size_t address = list.find("<string>127.0.0.1</string>", office);
  ASSERT_NE(address, std::string::npos) << list;
  EXPECT_NE(list.find("<false/>", address), std::string::npos) << "two-way off: " << list;
}

TEST(HostStatus, NothingListeningAtTheAddressBeepsOnceAndShowsNA) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script("wait Refresh\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  wait Refresh\n    1 beep\n  ok\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("GetSummaryText: 0\n  N/A: N/A\nClose: 0\n"), std::string::npos) << run.out;
}

// A server that accepts and never answers holds the connect for good; the
// dialog still comes to its end within the pane's bound. Without the bound
// the first connect alone waits 24 seconds: many times the same dialog made
// side by side against an address where nothing listens.
TEST(HostStatus, AServerThatNeverAnswersDoesNotHoldTheDialog) {
  const auto server = StartSilentServer();
  ASSERT_TRUE(server);
  HostFolder silent(server->port(), kBundle), refused(ClosedPort(), kBundle);
  const auto [run, reference] =
      RunSideBySide(silent, {"--server-address", "127.0.0.1", "--script", silent.Script("ok\n")}, refused,
                    {"--server-address", "127.0.0.1", "--script", refused.Script("ok\n")});
  for (const HostRun* each : {&run, &reference}) {
    EXPECT_EQ(each->status, 0) << each->out;
    EXPECT_NE(each->out.find("GetSummaryText: 0\n  N/A: N/A\n"), std::string::npos) << each->out;
    EXPECT_NE(each->out.find("Terminate: 0\n"), std::string::npos) << each->out;
  }
  using ms = std::chrono::milliseconds;
  EXPECT_LT(run.took, 4 * reference.took)
      << std::chrono::duration_cast<ms>(run.took).count() << " ms against "
      << std::chrono::duration_cast<ms>(reference.took).count() << " ms";
}

TEST(HostStatus, ScriptActionsForAPanesOwnControls) {
  pdehost::Script script;
  std::string error;
  std::istringstream good("button Refresh\nwait Refresh\naddress printer-1.example.com\n");
  ASSERT_TRUE(pdehost::ParseScript(good, script, error)) << error;
  ASSERT_EQ(script.size(), 3u);
  EXPECT_EQ(script[0].kind, pdehost::ScriptAction::Kind::Button);
  EXPECT_EQ(script[1].kind, pdehost::ScriptAction::Kind::Wait);
  EXPECT_EQ(script[1].text, "Refresh");
  EXPECT_EQ(script[2].kind, pdehost::ScriptAction::Kind::Address);
  EXPECT_EQ(script[2].text, "printer-1.example.com");
  for (const char* line : {"button", "wait", "address"}) {
    pdehost::Script none;
    std::istringstream in(line);
    EXPECT_FALSE(pdehost::ParseScript(in, none, error)) << line;
    EXPECT_EQ(error, std::string("line 1: not an action: ") + line);
  }
}

// ---- What the pane shows when a query goes wrong ----------------------------

// The first query reads the office printer; the refresh's query connects
// and then cannot finish. The pane then shows what it shows when nothing
// listens: the not-connected icon, one beep, "N/A", and a text saying the
// printer could not be reached, never the levels read up to the fault (as
// zeros or otherwise) nor the last query's message.
void ExpectTheRefreshNotToReachThePrinter(const std::function<void(printserver::PrintServerConfig&)>& put) {
  auto server = OfficeServerWith(put);
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--display-list", "--script",
                                  folder.Script("wait Refresh\nsnapshot read.png\nbutton Refresh\nwait Refresh\n"
                                                "snapshot failed.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  wait Refresh\n  snapshot"), std::string::npos) << "no beep for the first query\n"
                                                                           << run.out;
  EXPECT_NE(run.out.find("  button Refresh\n  wait Refresh\n    1 beep\n  snapshot"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("GetSummaryText: 0\n  N/A: N/A\nClose: 0\n"), std::string::npos) << run.out;

  const PaneText read(ReadFile(folder.path() + "/read.txt"));
  ASSERT_NE(read.Control("StaT/1002"), nullptr);
  EXPECT_EQ(read.Control("StaT/1002")->text, "Toner low \xe2\x80\x93 magenta");
  const PaneText failed(ReadFile(folder.path() + "/failed.txt"));
  EXPECT_EQ(failed.Control("StaT/1002")->text, "Printer not reachable");
  for (const char* icon : {"IcOn/1000", "IcOn/1001", "IcOn/1003"})
    EXPECT_EQ(failed.Control(icon)->visible, std::string(icon) == "IcOn/1001") << icon;
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(failed.Control(std::to_string(130 + i))->visible) << "no tray shown";
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(failed.Control(std::to_string(200 + i))->visible) << "no supply shown";
}

TEST(HostStatus, ARefreshThatCannotFinishShowsThePrinterNotReached) {
  const struct {
    const char* fault;
    std::function<void(printserver::PrintServerConfig&)> put;
  } cases[] = {
      {"the connection lost between the first reads of the levels and the re-reads",
       [](printserver::PrintServerConfig& c) {
         // Each query reads the level twice: the refresh's second read.
         AnswerFrom(c, "ATTR_getAttributeValues", 4, CloseTheConnection, "vidInput1CurrentLevel");
       }},
      {"the connection lost right after connecting",
       [](printserver::PrintServerConfig& c) { AnswerFrom(c, "DEV_getNumDevices", 2, CloseTheConnection); }},
      {"a reply the client cannot read",
       [](printserver::PrintServerConfig& c) {
         AnswerFrom(
             c, "DEV_getMessages", 2,
             [](const std::vector<printserver::Item>&, printserver::ReplyWriter& out, printserver::CallContext&) {
               out.number(0);  // without the two messages
               return std::optional<int32_t>();
             });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ExpectTheRefreshNotToReachThePrinter(c.put);
  }
}

// The refresh's call waits past the pane's time-out (five seconds) for a
// reply: as a lost connection, it reads as a printer not reached.
TEST(HostStatus, ARefreshWhoseCallTimesOutShowsThePrinterNotReached) {
  ExpectTheRefreshNotToReachThePrinter([](printserver::PrintServerConfig& c) {
    AnswerFrom(c, "DEV_getMessages", 2,
               [](const std::vector<printserver::Item>&, printserver::ReplyWriter&, printserver::CallContext&) {
                 std::this_thread::sleep_for(std::chrono::seconds(6));
                 return printserver::kCloseConnection;
               });
  });
}

// A warning the server sends in bytes that are no UTF-8 after a "Ready":
// the pane shows it (its bytes read as Mac Roman), in red beside the
// warning icon, never the "Ready" before it.
TEST(HostStatus, AMessageThatIsNotUTF8ReplacesTheOneBefore) {
  auto server = OfficeServerWith([](printserver::PrintServerConfig& c) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    c.handlers["DEV_getMessages"].run = [calls](const std::vector<printserver::Item>&, printserver::ReplyWriter& out,
                                                printserver::CallContext&) {
      // Second message first, as the operation sends them.
      out.number(0).text(++*calls == 1 ? nullptr : "Bourrage papier \xd0 bac 2").text("Ready");
      return std::optional<int32_t>();
    };
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--display-list", "--script",
       folder.Script("wait Refresh\nsnapshot ready.png\nbutton Refresh\nwait Refresh\nsnapshot jam.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const PaneText ready(ReadFile(folder.path() + "/ready.txt"));
  EXPECT_EQ(ready.Control("StaT/1002")->text, "Ready");
  const PaneText jam(ReadFile(folder.path() + "/jam.txt"));
  EXPECT_EQ(jam.Control("StaT/1002")->text, "Bourrage papier \xe2\x80\x93 bac 2");
  EXPECT_TRUE(jam.Control("IcOn/1000")->visible);
  EXPECT_EQ(jam.Icons().back(), "1000 Icons/1000.png");
}

// The pane's diagnostic lines carry server texts; their control characters
// reach the terminal escaped, never as they are.
TEST(HostStatus, ControlCharactersFromTheServerAreEscapedOnStandardError) {
  auto server = OfficeServerWith([](printserver::PrintServerConfig& c) {
    c.data.defaultEncoding = "UTF-8";  // as the texts below are
    printserver::DeviceData& device = c.data.devices[0];
    device.inputs[0][0] = "Tray\x1b[2J\x07 1\rX";       // clears the screen, rings, returns
    device.inputs[0][3] = "A4\x1b]0;owned\x07";         // sets the terminal's title
    device.supplies[0][0] = "ATTR_VPMCV6\x7f\u009b5m";  // DEL and the C1 control sequence introducer
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script("wait Refresh\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string diagnostics = ReadFile(folder.path() + "/stderr.txt");
  for (const char raw : {'\x1b', '\x07', '\r', '\x7f'})
    EXPECT_EQ(diagnostics.find(raw), std::string::npos) << int(raw) << "\n" << diagnostics;
  EXPECT_EQ(diagnostics.find("\xc2\x9b"), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("----- Tray Info -----\nTray\\x1b[2J\\x07 1\\x0dX\nA4\\x1b]0;owned\\x07\n"),
            std::string::npos)
      << diagnostics;
  EXPECT_NE(diagnostics.find("\nTray\\x1b[2J\\x07 1\\x0dX (A4\\x1b]0;owned\\x07)\n"), std::string::npos)
      << "the tray's title on every redraw\n"
      << diagnostics;
  EXPECT_NE(diagnostics.find("----- Color Info -----\nATTR_VPMCV6\\x7f\\u009b5m\n"), std::string::npos) << diagnostics;
}

// ---- Layout and numbers ----------------------------------------------------------

// Eight trays, as many as the display keeps: every row's labels lie inside
// the pane's status area, and all the pane draws inside the size it
// declares, above the dialog's buttons, which stay in sight.
TEST(HostStatus, EveryTrayIsInsideThePane) {
  auto server = OfficeServerWith([](printserver::PrintServerConfig& c) {
    printserver::DeviceData& device = c.data.devices[0];
    device.inputs.clear();
    device.trays.clear();
    for (int i = 1; i <= 8; ++i)
      device.inputs.push_back({"Tray " + std::to_string(i), "500", std::to_string(60 * i), "A4", "PLAIN"});
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--display-list", "--script",
                                  folder.Script("wait Refresh\nsnapshot trays.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  Tray 8 (A4):  96%\nClose: 0\n"), std::string::npos) << run.out;

  const std::string size = "  size: 525 x ";
  const size_t declared = run.out.find(size);
  ASSERT_NE(declared, std::string::npos) << run.out;
  const int height = std::atoi(run.out.c_str() + declared + size.size());
  const PaneText pane(ReadFile(folder.path() + "/trays.txt"));
  ASSERT_EQ(pane.width, 525);
  ASSERT_EQ(pane.height, height + 40) << "the pane and the dialog's row of buttons";
  const Rect window = {0, 0, SInt16(height), SInt16(pane.width)};
  ASSERT_NE(pane.Control("UseR/1000"), nullptr);
  const Rect area = pane.Control("UseR/1000")->bounds;
  EXPECT_TRUE(Inside(area, window));
  // The dialog's buttons, below the pane: whatever is drawn inside them is
  // theirs.
  std::vector<Rect> buttons;
  for (const PaneText::Item& c : pane.controls)
    if (c.title == "OK" || c.title == "Cancel") buttons.push_back(c.bounds);
  ASSERT_EQ(buttons.size(), 2u);
  for (const Rect& button : buttons) EXPECT_GE(button.top, height) << "below the pane";
  for (int i = 0; i < 8; ++i) {
    for (int id : {130 + i, 150 + i}) {
      const PaneText::Item* label = pane.Control(std::to_string(id));
      ASSERT_NE(label, nullptr) << id;
      EXPECT_TRUE(label->visible) << id;
      EXPECT_TRUE(Inside(label->bounds, area)) << id;
    }
    EXPECT_EQ(pane.Control(std::to_string(130 + i))->text, "Tray " + std::to_string(i + 1) + " (A4)");
  }
  // The bars, their badges and numbers, the titles: whatever was drawn.
  int numbers = 0;
  for (const PaneText::Item& d : pane.drawn) {
    if (d.what == "draw" || d.what == "erase") continue;
    if (std::any_of(buttons.begin(), buttons.end(), [&](const Rect& b) { return Inside(d.bounds, b); })) continue;
    EXPECT_TRUE(Inside(d.bounds, window)) << d.what << " " << d.text << " at " << d.bounds.left << "," << d.bounds.top
                                          << "," << d.bounds.right << "," << d.bounds.bottom;
    if (d.what == "text" && d.text == "8") ++numbers;
  }
  EXPECT_GE(numbers, 1) << "tray 8's number on its badge";
}

// Levels show the percentages the bars show: at most 100, nothing for a
// level that cannot be told, in the labels and in the summary; a long
// status message ends with an ellipsis inside its place.
TEST(HostStatus, LevelsAndTextsFitTheirPlaces) {
  auto server = OfficeServerWith([](printserver::PrintServerConfig& c) {
    printserver::DeviceData& device = c.data.devices[0];
    device.supplies = {{"ATTR_VPMCV6", "100", "2147483647"}, {"ATTR_VPMCV9", "100", "-2"}};
    device.message1 = "Ready to print, and waiting for the next job from the second floor";
    device.message2.reset();
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--display-list", "--script",
                                  folder.Script("wait Refresh\nsnapshot levels.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  Toner Levels: C 100%, K\n"), std::string::npos) << run.out;
  const PaneText pane(ReadFile(folder.path() + "/levels.txt"));
  EXPECT_EQ(pane.Control("200")->text, "100");
  EXPECT_EQ(pane.Control("201")->text, " ");
  const PaneText::Item* status = pane.Control("StaT/1002");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text.rfind("Ready to print", 0), 0u) << status->text;
  EXPECT_EQ(status->text.substr(status->text.size() - 3), "\xe2\x80\xa6") << status->text;
  bool drawn = false;
  for (const PaneText::Item& d : pane.drawn) {
    if (d.what != "text" || d.text != status->text) continue;
    drawn = true;
    EXPECT_LE(d.bounds.right, status->bounds.right);
  }
  EXPECT_TRUE(drawn);
}

// Each state has its own icon, drawn from the bundle's images.
TEST(HostStatus, TheStatusIconsAreToldApart) {
  const struct {
    const char* state;
    bool listening;
    std::optional<std::string> warning;
    const char* icon;
    const char* drawn;
  } cases[] = {
      {"ready", true, std::nullopt, "IcOn/1003", "1003 Icons/1003.png"},
      {"a warning", true, "Magenta toner low", "IcOn/1000", "1000 Icons/1000.png"},
      {"nothing listening", false, std::nullopt, "IcOn/1001", "1001 Icons/1001.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    auto server =
        OfficeServerWith([&](printserver::PrintServerConfig& config) { config.data.devices[0].message2 = c.warning; });
    HostFolder folder(c.listening ? server->port() : ClosedPort(), kBundle);
    const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--display-list", "--script",
                                    folder.Script("wait Refresh\nsnapshot icon.png\nok\n")});
    ASSERT_EQ(run.status, 0) << run.out;
    const PaneText pane(ReadFile(folder.path() + "/icon.txt"));
    for (const char* icon : {"IcOn/1000", "IcOn/1001", "IcOn/1002", "IcOn/1003"})
      EXPECT_EQ(pane.Control(icon)->visible, std::string(icon) == c.icon) << icon;
    ASSERT_FALSE(pane.Icons().empty());
    EXPECT_EQ(pane.Icons().back(), c.drawn);
  }
}

// ---- The address, the pane's size, trays not known, texts while asking -----------

// The pane as painted up to the pictures named: the controls as the last
// text has them, everything drawn since the pane was shown.
geometry::Window Painted(const HostFolder& folder, const std::vector<std::string>& pictures) {
  geometry::Window window;
  for (const std::string& picture : pictures)
    EXPECT_TRUE(geometry::AddText(ReadFile(folder.path() + "/" + picture + ".txt"), window)) << picture;
  return window;
}

// What a user sees wrong in the pane as painted up to the last of the
// pictures: a control outside the window or over another; a static text
// not drawn on one line where it is, or past its bounds, or that the last
// picture does not show whole (ink from its first column to its last: not
// erased, not cut short).
std::string PaneFaults(const HostFolder& folder, const std::vector<std::string>& pictures) {
  const geometry::Window w = Painted(folder, pictures);
  std::vector<std::string> faults = geometry::PlacementFaults(w);
  const Picture picture(folder.path() + "/" + pictures.back() + ".png");
  if (picture.Empty()) return "no picture " + pictures.back();
  const auto drawings = geometry::LastDrawings(w);
  for (const geometry::Control& c : w.controls) {
    if (!geometry::IsShown(c) || c.kind != "stxt" || c.text.find_first_not_of(' ') == std::string::npos) continue;
    const auto found = drawings.find(geometry::DrawingOf(c));
    if (found == drawings.end()) {
      faults.push_back(c.id + " \"" + c.text + "\" is not drawn where it is");
      continue;
    }
    // Its text on one line (what the display draws after a label, on the
    // bars, is not the label's).
    const geometry::Item* line = nullptr;
    for (const geometry::Item* item : found->second)
      if (item->op == geometry::Item::Text && item->text == c.text) line = item;
    if (!line) {
      faults.push_back(c.id + " \"" + c.text + "\" is not drawn on one line");
      continue;
    }
    const geometry::Box& b = line->box;
    if (!c.bounds.holds(b)) faults.push_back(c.id + " " + c.bounds.str() + ": \"" + c.text + "\" " + b.str());
    int first = b.right, last = b.left - 1;
    for (int h = b.left; h < b.right; ++h)
      for (int v = b.top; v < b.bottom; ++v)
        if (picture.At(h, v) != 0xFFFFFF) {
          first = std::min(first, h);
          last = std::max(last, h);
        }
    // A glyph's ink lies within its advance, a few pixels in at most.
    if (first > b.left + 4 || last < b.right - 5)
      faults.push_back(c.id + ": \"" + c.text + "\" " + b.str() + " shows " +
                       (last < first ? std::string("nothing") : std::to_string(first) + " to " + std::to_string(last)));
  }
  return geometry::Joined(faults);
}

// The address panel's address: the static text right of its caption.
const geometry::Control* ShownAddress(const geometry::Window& w) {
  const geometry::Control* caption = nullptr;
  for (const geometry::Control& c : w.controls)
    if (c.kind == "stxt" && c.text == "Printer address:") caption = &c;
  if (!caption) return nullptr;
  for (const geometry::Control& c : w.controls)
    if (c.kind == "stxt" && c.bounds.top == caption->bounds.top && c.bounds.left >= caption->bounds.right)
      return &c;
  return nullptr;
}

// Whether pdehost can run in a network namespace of its own, where a host
// name is looked up without a byte leaving the machine (the lookup fails).
bool IsolatedNetworkAvailable() { return std::system("unshare -n true >/dev/null 2>&1") == 0; }

// The user sees which printer the pane asks: any dotted IPv4 address and a
// host name of 30 characters show whole; only a longer one ends with an
// ellipsis, inside its place. Nothing answers at any of them.
TEST(HostStatus, ThePrinterAddressShowsWhole) {
  const bool isolated = IsolatedNetworkAvailable();
  const struct {
    const char* address;
    bool whole;
    bool name;  // looked up: only where no lookup leaves the machine
  } cases[] = {
      {"127.200.200.200", true, false},  // as wide as any dotted address: every digit is
      {"printer-1.example.com", true, true},
      {"printer-1.second-floor.example", true, true},  // 30 characters
      {"colour-printer-12.accounting.second-floor.example.com", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    if (c.name && !isolated) continue;
    HostFolder folder(ClosedPort(), kBundle);
    const HostRun run = folder.Run({"--server-address", c.address, "--display-list", "--script",
                                    folder.Script("wait Refresh\nsnapshot address.png\nok\n")},
                                   "", c.name ? "unshare -n " : "");
    ASSERT_EQ(run.status, 0) << run.out;
    const geometry::Window w = Painted(folder, {"address"});
    EXPECT_EQ(PaneFaults(folder, {"address"}), "");
    const geometry::Control* shown = ShownAddress(w);
    ASSERT_NE(shown, nullptr);
    if (c.whole) {
      EXPECT_EQ(shown->text, c.address);
    } else {
      const std::string ellipsis = "\xe2\x80\xa6";
      EXPECT_EQ(shown->text.rfind("colour-printer-12.", 0), 0u) << shown->text;
      EXPECT_EQ(shown->text.substr(shown->text.size() - ellipsis.size()), ellipsis) << shown->text;
    }
    // Drawn as it is held (PaneFaults: inside its place, whole).
    bool drawn = false;
    for (const geometry::Item& item : w.drawn) drawn |= item.op == geometry::Item::Text && item.text == shown->text;
    EXPECT_TRUE(drawn);
  }
  if (!isolated) GTEST_SKIP() << "no network namespace of its own for the host names' lookups";
}

// The Print dialog builds the pane again (Sync with reinitialize) three
// times: the pane keeps the size it declares, above the dialog's buttons,
// and shows what it showed when first built, control for control.
TEST(HostStatus, ThePaneKeepsItsSizeThroughRebuilds) {
  auto server = OfficeServer();
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--display-list", "--script",
       folder.Script("wait Refresh\nsnapshot built.png\nrebuild\nwait Refresh\nrebuild\nwait Refresh\nrebuild\n"
                     "wait Refresh\nsnapshot rebuilt.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  size_t rebuilds = 0;
  for (size_t at = 0; (at = run.out.find("  rebuild\n    Sync (reinitialize): 0\n", at)) != std::string::npos; ++at)
    ++rebuilds;
  EXPECT_EQ(rebuilds, 3u) << run.out;
  EXPECT_NE(run.out.find(kOfficeSummary), std::string::npos) << run.out;

  const geometry::Window built = Painted(folder, {"built"});
  const geometry::Window rebuilt = Painted(folder, {"rebuilt"});
  ASSERT_EQ(rebuilt.width, 525);
  ASSERT_EQ(rebuilt.height, 260 + 40) << "the pane and the dialog's row of buttons";
  const geometry::Control* area = rebuilt.find("UseR/1000");
  ASSERT_NE(area, nullptr);
  ASSERT_GE(area->parent, 0);
  EXPECT_EQ(rebuilt.controls[size_t(area->parent)].bounds.str(), "0,0,525,260") << "the pane";
  for (const geometry::Control& c : rebuilt.controls)
    if (c.title == "OK" || c.title == "Cancel") {
      EXPECT_GE(c.bounds.top, 260) << c.title << " below the pane";
    }
  EXPECT_EQ(PaneFaults(folder, {"built", "rebuilt"}), "");
  // The same controls, where they were.
  auto listed = [](const geometry::Window& w) {
    std::vector<std::string> lines;
    for (const geometry::Control& c : w.controls)
      lines.push_back(c.kind + " " + c.id + " " + c.bounds.str() + (c.visible ? " shown " : " hidden ") + c.text);
    return lines;
  };
  EXPECT_EQ(listed(rebuilt), listed(built));
}

// A tray's bar as the display list has it last drawn: the colour of its
// inside, the rows of paper painted over that, the lines hatching them and
// any text drawn on it.
struct BarDrawing {
  geometry::Box bar;
  uint32_t inside = 0;
  int paperRows = 0, hatchLines = 0;
  std::string text;
  geometry::Box textBox;
};

// The bars (70 x 20 frames), one per tray from the top; what follows a
// frame up to its labels' drawing is the bar's.
std::vector<BarDrawing> BarsDrawn(const geometry::Window& w) {
  std::map<int, BarDrawing> last;  // by its top: as last drawn
  for (size_t i = 0; i < w.drawn.size(); ++i) {
    const geometry::Item& frame = w.drawn[i];
    if (frame.op != geometry::Item::Frame || frame.box.right - frame.box.left != 70 ||
        frame.box.bottom - frame.box.top != 20)
      continue;
    BarDrawing bar;
    bar.bar = frame.box;
    const geometry::Box inside = frame.box.grown(-1);
    for (size_t j = i + 1; j < w.drawn.size() && w.drawn[j].op != geometry::Item::Draw; ++j) {
      const geometry::Item& item = w.drawn[j];
      if (item.op == geometry::Item::Paint && item.box.str() == inside.str()) {
        bar.inside = item.color;
      } else if (item.op == geometry::Item::Paint && !item.box.empty() && inside.holds(item.box)) {
        EXPECT_EQ(item.color, 0xFFFFFFu) << "paper at " << item.box.str();
        bar.paperRows += item.box.bottom - item.box.top;
      } else if (item.op == geometry::Item::Line) {
        ++bar.hatchLines;
      } else if (item.op == geometry::Item::Text) {
        bar.text += item.text;
        bar.textBox = item.box;
      }
    }
    last[bar.bar.top] = bar;
  }
  std::vector<BarDrawing> bars;
  for (const auto& [top, bar] : last) bars.push_back(bar);
  return bars;
}

// A bar's inside as the picture shows it, one letter a row from the top,
// across the columns its paper covers: 'w' all white (paper, or a bar that
// asks), 'g' all the grey of no paper, 'x' anything else.
std::string BarRows(const Picture& picture, const geometry::Box& bar) {
  std::string rows;
  for (int v = bar.top + 1; v < bar.bottom - 1; ++v) {
    bool white = true, grey = true;
    for (int h = bar.left + 2; h < bar.right - 2; ++h) {
      white &= picture.At(h, v) == 0xFFFFFF;
      grey &= picture.At(h, v) == 0xC0C0C0;
    }
    rows += white ? 'w' : grey ? 'g' : 'x';
  }
  return rows;
}

// Only a tray the server counts as empty reads and looks empty. A level it
// cannot tell (-1, -2) gives no percentage, a grey badge and a bar of its
// own: blank, with a question mark. Some paper it does not count (-3) reads
// "Paper Loaded" (no percentage) over a bar with paper. One sheet of 500
// is 1%, "Paper Loaded", with a red badge (below 10%) and a row of paper; a
// level above the maximum a full tray. An empty tray keeps "0%" or "Tray
// Empty", the red badge and its grey bar; a tray at 50% is as it was. The
// display list, the summary and the picture agree, in either mode.
TEST(HostStatus, ATrayIsShownEmptyOnlyWhenItIsEmpty) {
  const char* const levels[] = {"-1", "-2", "-3", "600", "250", "0", "1"};
  auto server = OfficeServerWith([&](printserver::PrintServerConfig& c) {
    printserver::DeviceData& device = c.data.devices[0];
    device.trays.clear();
    device.inputs.clear();
    for (const char* level : levels)
      device.inputs.push_back({"Tray " + std::to_string(device.inputs.size() + 1), "500", level, "A4", "PLAIN"});
  });
  // The example PPD shows loaded or empty (*QWConsumableBinPaperLevel);
  // without that line, percentages.
  HostFolder folder(server->port(), kBundle);
  std::string ppd = ReadFile(kPPD);
  const std::string binPaper = "*%VEKSpecialOption *QWConsumableBinPaperLevel: true\n";
  ASSERT_NE(ppd.find(binPaper), std::string::npos);
  ppd.erase(ppd.find(binPaper), binPaper.size());
  std::ofstream(folder.path() + "/TRV9000.PPD") << ppd;

  const struct {
    const char* mode;
    std::vector<std::string> extra;
    std::vector<std::string> labels;
  } modes[] = {
      {"percentages", {"--ppd", folder.path() + "/TRV9000.PPD"}, {"", "", "", "100%", "50%", "0%", " 1%"}},
      {"loaded or empty",
       {},
       {"", "", "Paper Loaded", "Paper Loaded", "Paper Loaded", "Tray Empty", "Paper Loaded"}},
  };
  // What each tray's bar shows: a blank bar that asks, the grey of an
  // empty tray, or so many rows of paper (0: some, neither none nor all).
  enum Bar { kAsks, kEmpty, kPaper };
  const struct {
    Bar bar;
    int paperRows;
  } bars[] = {{kAsks, 0}, {kAsks, 0}, {kPaper, 0}, {kPaper, 16}, {kPaper, 8}, {kEmpty, 0}, {kPaper, 1}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.mode);
    std::vector<std::string> arguments = mode.extra;
    for (const char* a : {"--server-address", "127.0.0.1", "--display-list", "--script"}) arguments.push_back(a);
    arguments.push_back(folder.Script("wait Refresh\nsnapshot trays.png\nok\n"));
    const HostRun run = folder.Run(arguments);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("  Tray 1 (A4): \n"
                           "  Tray 2 (A4): \n"
                           "  Tray 3 (A4): \n"
                           "  Tray 4 (A4):  100%\n"
                           "  Tray 5 (A4):  50%\n"
                           "  Tray 6 (A4):  0%\n"
                           "  Tray 7 (A4):  1%\n"
                           "Close: 0\n"),
              std::string::npos)
        << run.out;
    const geometry::Window w = Painted(folder, {"trays"});
    for (size_t i = 0; i < std::size(levels); ++i) {
      const geometry::Control* label = w.find(std::to_string(150 + i));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text, mode.labels[i]) << "tray " << i + 1;
    }
    // The badges, one per tray from the top (105 wide): the empty tray's
    // and the one sheet's red, the trays with more paper black, those not
    // known neither.
    std::map<int, const geometry::Item*> last;  // by its top: as last painted
    for (const geometry::Item& item : w.drawn)
      if (item.op == geometry::Item::Paint && item.box.right - item.box.left == 105) last[item.box.top] = &item;
    std::vector<const geometry::Item*> badges;
    for (const auto& [top, item] : last) badges.push_back(item);
    ASSERT_EQ(badges.size(), std::size(levels));
    const uint32_t red = badges[5]->color;
    EXPECT_EQ(red >> 16, 0xffu) << std::hex << red;
    EXPECT_EQ(red & 0xffff, 0u) << std::hex << red;
    EXPECT_EQ(badges[6]->color, red) << "one sheet";
    for (size_t i : {2, 3, 4}) EXPECT_EQ(badges[i]->color, 0u) << "tray " << i + 1;
    for (size_t i : {0, 1}) {
      const uint32_t grey = badges[i]->color;
      EXPECT_NE(grey, 0u) << "tray " << i + 1;
      EXPECT_NE(grey, red) << "tray " << i + 1;
      EXPECT_TRUE(grey >> 16 == (grey >> 8 & 0xff) && grey >> 16 == (grey & 0xff)) << std::hex << grey;
    }

    // The bars, as drawn and as painted.
    const std::vector<BarDrawing> drawn = BarsDrawn(w);
    ASSERT_EQ(drawn.size(), std::size(levels));
    const Picture picture(folder.path() + "/trays.png");
    ASSERT_FALSE(picture.Empty());
    for (size_t i = 0; i < std::size(levels); ++i) {
      SCOPED_TRACE(std::string("tray ") + std::to_string(i + 1) + " at " + levels[i]);
      const BarDrawing& bar = drawn[i];
      const std::string rows = BarRows(picture, bar.bar);
      SCOPED_TRACE("rows " + rows);
      switch (bars[i].bar) {
        case kAsks: {
          EXPECT_EQ(bar.inside, 0xFFFFFFu);
          EXPECT_EQ(bar.paperRows, 0);
          EXPECT_EQ(bar.hatchLines, 0);
          EXPECT_EQ(bar.text, "?");
          EXPECT_LE(std::abs((bar.textBox.left + bar.textBox.right) - (bar.bar.left + bar.bar.right)), 2);
          // Nothing of an empty tray's grey or of hatched paper; the mark's
          // ink in black, in the bar's middle.
          EXPECT_EQ(rows.find('g'), std::string::npos);
          EXPECT_GE(std::count(rows.begin(), rows.end(), 'w'), 6);
          int ink = 0, left = bar.bar.right, right = bar.bar.left, top = bar.bar.bottom, bottom = bar.bar.top;
          for (int v = bar.bar.top + 1; v < bar.bar.bottom - 1; ++v)
            for (int h = bar.bar.left + 1; h < bar.bar.right - 1; ++h)
              if (Darkest(picture.At(h, v)) < 0x60) {
                ++ink;
                left = std::min(left, h);
                right = std::max(right, h + 1);
                top = std::min(top, v);
                bottom = std::max(bottom, v + 1);
              }
          EXPECT_GE(ink, 5);
          EXPECT_LE(std::abs((left + right) - (bar.bar.left + bar.bar.right)), 6) << left << " to " << right;
          EXPECT_LE(std::abs((top + bottom) - (bar.bar.top + bar.bar.bottom)), 6) << top << " to " << bottom;
          break;
        }
        case kEmpty:
          EXPECT_EQ(bar.inside, 0xC0C0C0u);
          EXPECT_EQ(bar.paperRows, 0);
          EXPECT_EQ(bar.hatchLines, 0);
          EXPECT_EQ(bar.text, "");
          EXPECT_EQ(rows, std::string(18, 'g'));
          break;
        case kPaper: {
          EXPECT_EQ(bar.inside, 0xC0C0C0u);
          if (bars[i].paperRows > 0) {
            EXPECT_EQ(bar.paperRows, bars[i].paperRows);
          } else {
            EXPECT_GT(bar.paperRows, 1);
            EXPECT_LT(bar.paperRows, 16);
          }
          EXPECT_EQ(bar.hatchLines, bar.paperRows / 2);
          EXPECT_EQ(bar.text, "");
          // Grey above the paper; the paper white, every second row hatched
          // grey, down to the bar's last grey row.
          const size_t paper = rows.find('w');
          if (paper == std::string::npos) {
            ADD_FAILURE() << "no paper";
            break;
          }
          EXPECT_EQ(rows.find_first_not_of('g'), paper);
          for (size_t r = paper; r + 1 < rows.size(); ++r)
            EXPECT_EQ(rows[r], (r - paper) % 2 == 0 ? 'w' : 'g') << "row " << r;
          EXPECT_EQ(rows.back(), 'g');
          EXPECT_EQ(std::count(rows.begin(), rows.end(), 'w'), bar.paperRows - bar.hatchLines);
          break;
        }
      }
    }
  }
}

// While a query runs (the server takes its time over the messages), every
// text of the pane is whole, "Supplies" and the chasing arrows' caption
// included, and no control lies over another; so after it.
TEST(HostStatus, EveryTextIsWholeWhileAQueryRuns) {
  auto server = OfficeServerWith([](printserver::PrintServerConfig& c) { c.operationDelayMs["DEV_getMessages"] = 4000; });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--display-list", "--script",
                                  folder.Script("wait Reading the printer's status\xe2\x80\xa6\nsnapshot running.png\n"
                                                "wait Refresh\nsnapshot done.png\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const geometry::Window running = Painted(folder, {"running"});
  const geometry::Control* refresh = nullptr;
  for (const geometry::Control& c : running.controls)
    if (c.title == "Refresh") refresh = &c;
  ASSERT_NE(refresh, nullptr);
  EXPECT_FALSE(refresh->enabled) << "the query runs";
  EXPECT_EQ(PaneFaults(folder, {"running"}), "");
  const geometry::Control* supplies = running.find("StaT/1001");
  ASSERT_NE(supplies, nullptr);
  EXPECT_EQ(supplies->text, "Supplies");
  EXPECT_EQ(PaneFaults(folder, {"running", "done"}), "");
}

}  // namespace
