// The printer-status pane in the host against print servers whose texts are
// not plain ASCII, and against one that accepts and never answers while the
// user changes the address again and again (each change a refresh).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "../support/closed_port.h"
#include "host_folder.h"
#include "printserver/server.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/Statora.plugin";

// The French office fixture as a server that sends its texts in `sends`
// (an iconv name; "" for the file's UTF-8) and says it sends `says`.
std::unique_ptr<printserver::PrintServer> FrenchOffice(const std::string& sends, const std::string& says) {
  std::string text = ReadFile(VEK_FIXTURES "/printserver/macroman.txt");
  auto replace = [&text](const std::string& line, const std::string& by) {
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) text.replace(at, line.size(), by);
  };
  replace("text encoding = MACINTOSH\n", sends.empty() ? "" : "text encoding = " + sends + "\n");
  replace("default encoding = MacRoman\n", "default encoding = " + says + "\n");
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::parseServerData(text, &config.data, &error)) << error;
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

// The line of the pane's text file for the control of the id, or "".
std::string ControlLine(const std::string& text, const std::string& id) {
  const size_t at = text.find("control kind=stxt id=" + id + " ");
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// Accented tray, media and status texts as the user sees them: in the
// summary, the pane's status text (the paper jam is a warning, shown in
// red) and the first tray's label, whatever the server sends them in and
// even when it sends other bytes than it says.
TEST(HostServerText, AccentedTraysMediaAndMessageShowAsTheServerMeantThem) {
  const struct {
    const char* name;
    const char* sends;
    const char* says;
  } servers[] = {
      {"Mac OS Roman, said", "MACINTOSH", "MacRoman"},
      {"Mac OS Roman, said to be UTF-8", "MACINTOSH", "UTF-8"},
      {"UTF-8, said", "", "UTF-8"},
  };
  for (const auto& s : servers) {
    SCOPED_TRACE(s.name);
    auto server = FrenchOffice(s.sends, s.says);
    HostFolder folder(server->port(), kBundle);
    const std::string png = folder.path() + "/status.png";
    const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script("wait Refresh\nok\n"),
                                    "--png", png, "--display-list"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("GetSummaryText: 0\n"
                           "  Toner Levels: K 50%\n"
                           "  Bac 1 épais (Papier ordinaire épais):  50%\n"
                           "  Bac 2 épais (Carte épaisse):  20%\n"),
              std::string::npos)
        << run.out;
    const std::string shown = ReadFile(folder.path() + "/status.txt");
    EXPECT_NE(ControlLine(shown, "StaT/1002").find("text=\"Bourrage papier – bac 2\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("color=#ff0000 size=13 face=0 text=\"Bourrage papier – bac 2\""), std::string::npos)
        << "drawn as a warning";
    EXPECT_NE(ControlLine(shown, "130").find("text=\"Bac 1 épais"), std::string::npos) << shown;
  }
}

// Each address change stops the query, which hangs in its connect, and
// waits for it: the client sees the stop within a twentieth of the pane's
// one-second bound (bench_status's figure status_refresh_silent_wait). Here
// the same twenty changes against an address where nothing listens, whose
// queries end at once, are made side by side as the reference: a client
// that looked once per second took some twenty seconds more, several times
// the reference on any machine, loaded or not.
TEST(HostStatusWait, AddressChangesAgainstAServerThatNeverAnswers) {
  const auto server = StartSilentServer();
  ASSERT_TRUE(server);
  HostFolder silent(server->port(), kBundle), refused(ClosedPort(), kBundle);
  std::string script;
  for (int i = 0; i < 20; ++i) script += "address 127.0.0.1\nbutton Configure…\n";
  const auto [run, reference] =
      RunSideBySide(silent, {"--server-address", "127.0.0.1", "--script", silent.Script(script + "ok\n")}, refused,
                    {"--server-address", "127.0.0.1", "--script", refused.Script(script + "ok\n")});
  for (const HostRun* each : {&run, &reference}) {
    EXPECT_EQ(each->status, 0) << each->out;
    size_t answered = 0;
    for (size_t at = 0; (at = each->out.find("the printer-address dialog: 127.0.0.1, OK", at)) != std::string::npos;
         ++at)
      ++answered;
    EXPECT_EQ(answered, 20u) << each->out;
    EXPECT_NE(each->out.find("GetSummaryText: 0\n  N/A: N/A\n"), std::string::npos) << each->out;
  }
  EXPECT_GE(server->stats().connections, 20) << "each change started a query";
  using ms = std::chrono::milliseconds;
  EXPECT_LT(run.took, 3 * reference.took)
      << std::chrono::duration_cast<ms>(run.took).count() << " ms against "
      << std::chrono::duration_cast<ms>(reference.took).count() << " ms";
}

}  // namespace
