// The printer-status pane in the host, end to end against the simulated
// print server, pdehost running as its own process (host_folder.h).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "../support/closed_port.h"
#include "dialog.h"
#include "host_folder.h"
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
                         "  size: 525 x 200\n"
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
// dialog still comes to its end within the pane's bound.
TEST(HostStatus, AServerThatNeverAnswersDoesNotHoldTheDialog) {
  const auto server = StartSilentServer();
  ASSERT_TRUE(server);
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script("ok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("GetSummaryText: 0\n  N/A: N/A\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Terminate: 0\n"), std::string::npos) << run.out;
  // Without the bound the first connect alone waits 24 seconds.
  EXPECT_LT(run.took, std::chrono::seconds(12)) << run.out;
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

}  // namespace
