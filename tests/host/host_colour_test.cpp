// The colour pane in the host, end to end: the demo's script (the print
// mode and the pane's own options, kept in the ticket file for the next
// run), the pane against the simulated print server of a colour printer
// with two-way switched on, a server that cannot be reached, and the
// script actions the colour pane needs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../support/closed_port.h"
#include "dialog.h"
#include "host_folder.h"
#include "printserver/server.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";
const std::string kScript = std::string(VEK_EXAMPLES) + "/scripts/colour.script";
const std::string kColourPrinter = std::string(VEK_EXAMPLES) + "/printserver/colour-printer.txt";

// The demo's colour printer; without the colour product when asked.
std::unique_ptr<printserver::PrintServer> ColourServer(bool colourProduct = true) {
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(kColourPrinter, &config.data, &error)) << error;
  if (!colourProduct) config.data.features = {{"DUPLEX", "true"}};
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The user picks greyscale and a lighter print with smoothing and presses
// OK; the next print job finds all of it again.
TEST(HostColour, TheChoicesReachTheJobAndTheNextRun) {
  HostFolder folder(ClosedPort(), kBundle);
  const std::string settings = folder.path() + "/settings.plist";
  const std::string png = folder.path() + "/colour.png";
  HostRun run = folder.Run({"--settings", settings, "--script", kScript, "--png", png});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out,
                  "  title: Colour\n"
                  "  kind: com.vek.print.pde.Pigmora\n"
                  "  creator: VEK1\n"
                  "  size: 525 x 284\n"
                  "Initialize: 0 (flags 0)\n"
                  "Open: 0\n"
                  "script:\n"
                  "  wait Settings…\n"
                  "  choose Brightness | Lighter\n"
                  "  check Image Smoothing\n"
                  "  radio Greyscale\n"
                  "  ok\n"
                  "    the dialog closes\n"))
      << run.out;
  const char* const summary =
      "GetSummaryText: 0\n"
      "  Print Mode: Greyscale\n"
      "  Brightness: Lighter\n"
      "  Image Smoothing: On\n"
      "  RGB Source: sRGB\n";
  EXPECT_TRUE(Has(run.out, summary)) << run.out;
  EXPECT_TRUE(Has(run.out, "  com.vek.print.pde.Pigmora.ColorMode = 3 (client com.vek.print.pde.Pigmora)\n"))
      << run.out;
  // Every suppression entry first, then the features, colour mode first.
  EXPECT_TRUE(Has(run.out,
                  "    site -9: *QWColorMode\n"
                  "    site -9: *QWBrightness\n"
                  "    site -9: *QWImageSmooth\n"
                  "    site -9: *QWRGBOverride\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out,
                  "    site -9: *QWRGBOtherWtPt\n"
                  "    site 81: %%BeginFeature: *QWColorMode Grayscale\\n<</ProcessColorModel /DeviceGray>> "
                  "setpagedevice\\n%%EndFeature\\n\n"
                  "    site 81: %%BeginFeature: *QWBrightness Lighter\\n/QWBright 1 def\\n%%EndFeature\\n\n"
                  "    site 81: %%BeginFeature: *QWImageSmooth True\\n/QWSmooth true def\\n%%EndFeature\\n\n"))
      << run.out;
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");

  run = folder.Run({"--settings", settings});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, summary)) << run.out;
  EXPECT_TRUE(Has(run.out, "com.vek.print.pde.Pigmora.ColorMode = 3")) << run.out;
}

// Two-way switched on: the pane fetches the server's colour settings; they
// replace the PPD's, and the server-fed ones go into the job as dynamic
// options. The expert dialog opens over the pane.
TEST(HostColour, TheServersColourSettingsWithTwoWayOn) {
  auto server = ColourServer();
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--script",
       folder.Script("wait Settings…\ncheck Use two-way communication\nwait Settings…\nbutton Settings…\n"
                     "snapshot expert.png\nok\n"),
       "--png", folder.path() + "/colour.png"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "    saved " + folder.path() + "/expert.png\n")) << run.out;
  EXPECT_EQ(ReadFile(folder.path() + "/expert.png").substr(1, 3), "PNG");
  EXPECT_TRUE(Has(run.out, "  Print Mode: Expert Colour\n")) << "Settings selects the expert mode: " << run.out;
  EXPECT_TRUE(Has(run.out, "  RGB Source: sRGB IEC61966-2.1\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "    site 81: %%BeginFeature: *QWRGBOverride SRGB\\n /KQZsetDynamicOption where\\n"))
      << run.out;
  const std::string list = ReadFile(folder.path() + "/Library/Preferences/VEK.MeltrinPrinter.plist");
  EXPECT_TRUE(Has(list, "<true/>")) << "two-way on is kept: " << list;
}

// A server without the colour product: one alert says so (the host
// answers it and reports its texts), two-way goes off, and the pane works
// from the PPD's settings.
TEST(HostColour, AFetchErrorIsOneAlertAndSwitchesTwoWayOff) {
  auto server = ColourServer(false);
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--script",
       folder.Script("wait Settings…\ncheck Use two-way communication\nwait Settings…\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  // The alert comes while the host handles the check or the wait after it,
  // as soon as the server has answered; once, and before OK.
  const std::string alert =
      "    alert: The print server's colour settings are not available. The print server does not "
      "offer expert colour settings for this printer.\n";
  const size_t check = run.out.find("  check Use two-way communication\n");
  const size_t shown = run.out.find(alert);
  const size_t ok = run.out.find("  ok\n");
  ASSERT_NE(shown, std::string::npos) << run.out;
  ASSERT_NE(ok, std::string::npos) << run.out;
  EXPECT_TRUE(check < shown && shown < ok) << run.out;
  EXPECT_EQ(run.out.find(alert, shown + 1), std::string::npos) << "one alert: " << run.out;
  EXPECT_TRUE(Has(run.out, "  RGB Source: sRGB\n")) << run.out;
  const std::string list = ReadFile(folder.path() + "/Library/Preferences/VEK.MeltrinPrinter.plist");
  EXPECT_FALSE(Has(list, "<true/>")) << list;
}

// The user sets an expert option, switches two-way on and presses OK
// before the server's settings came: against a server that cannot be
// reached or that never answers, the job still carries the user's expert
// settings (the PPD's, as after a failed fetch), not the colour mode alone.
TEST(HostColour, OKBeforeTheServerAnsweredKeepsTheExpertSettings) {
  const auto silent = StartSilentServer();
  ASSERT_TRUE(silent);
  for (const int port : {ClosedPort(), silent->port()}) {
    HostFolder folder(port, kBundle);
    const HostRun run = folder.Run(
        {"--server-address", "127.0.0.1", "--script",
         folder.Script("wait Settings…\nbutton Settings…\nchoose Rendering Style | Presentation\nbutton OK\n"
                       "check Use two-way communication\nok\n")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "Sync: 0\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "  Print Mode: Expert Colour\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "  Rendering Style: Presentation\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "    site 81: %%BeginFeature: *QWColorRendDict Presentation\\n/QWCRD (Pres) def\\n"))
        << run.out;
  }
}

// While the server's settings are on their way the Settings button is
// disabled: the host says so, and the pane's beep for the refused click.
TEST(HostColour, ADisabledButtonIsReportedAsSuch) {
  const auto silent = StartSilentServer();
  ASSERT_TRUE(silent);
  HostFolder folder(silent->port(), kBundle);
  const HostRun run =
      folder.Run({"--server-address", "127.0.0.1", "--script",
                  folder.Script("wait Settings…\ncheck Use two-way communication\nbutton Settings…\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out,
                  "  button Settings…\n"
                  "    the button \"Settings…\" is not enabled\n"
                  "    1 beep\n"
                  "  ok\n"))
      << run.out;
}

// The expert-colour dialog driven as a user would: Cancel puts its
// changes back, OK keeps them (the custom-RGB dialog's too), Defaults
// resets.
TEST(HostColour, TheExpertDialogsOKCancelAndDefaults) {
  HostFolder folder(ClosedPort(), kBundle);
  HostRun run = folder.Run({"--script", folder.Script("wait Settings…\nbutton Settings…\n"
                                                      "choose Rendering Style | Presentation\nbutton Cancel\n"
                                                      "button Settings…\nchoose RGB Source | Custom\n"
                                                      "dialog RGBCustomSetup\n  choose Gamma | 1.8\n  button OK\n"
                                                      "button Custom Setup...\nbutton OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "    in RGBCustomSetup:\n      choose Gamma | 1.8\n      button OK\n")) << run.out;
  for (const char* line : {"  Print Mode: Expert Colour\n", "  RGB Source: Custom\n", "  Rendering Style: Photographic\n",
                           "  Gamma: 1.8\n"})
    EXPECT_TRUE(Has(run.out, line)) << line << run.out;

  run = folder.Run({"--script", folder.Script("wait Settings…\nbutton Settings…\n"
                                              "choose Rendering Style | Presentation\nbutton Defaults\n"
                                              "button OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "  Rendering Style: Photographic\n")) << run.out;
}

// A disk that fills (no file larger than 512 bytes: the injection file is
// larger) fails Sync, and the host does not report success.
TEST(HostColour, AFullDiskFailsSync) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run({}, "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(Has(run.out, "\nSync: ")) << run.out;
  EXPECT_FALSE(Has(run.out, "\nSync: 0\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "result: FAILED\n")) << run.out;
  EXPECT_FALSE(Has(run.out, "VEK.PSData.com.vek.print.pde.Pigmora")) << "no injection item: " << run.out;
}

TEST(HostColour, ScriptActionsForTheColourPane) {
  pdehost::Script script;
  std::string error;
  std::istringstream good(
      "radio Greyscale\ncheck Image Smoothing\nchoose Brightness | Lighter\nsnapshot pane.png\n"
      "dialog RGBCustomSetup\n  choose Gamma | 2.2\n  button OK\nbutton Custom Setup...\n");
  ASSERT_TRUE(pdehost::ParseScript(good, script, error)) << error;
  ASSERT_EQ(script.size(), 6u);
  EXPECT_EQ(script[0].kind, pdehost::ScriptAction::Kind::Radio);
  EXPECT_EQ(script[1].kind, pdehost::ScriptAction::Kind::Check);
  EXPECT_EQ(script[2].kind, pdehost::ScriptAction::Kind::Choose);
  EXPECT_EQ(script[2].text, "Brightness");
  EXPECT_EQ(script[2].item, "Lighter");
  EXPECT_EQ(script[3].kind, pdehost::ScriptAction::Kind::Snapshot);
  EXPECT_EQ(script[4].kind, pdehost::ScriptAction::Kind::Dialog);
  EXPECT_EQ(script[4].text, "RGBCustomSetup");
  ASSERT_EQ(script[4].inside.size(), 2u);
  EXPECT_EQ(script[4].inside[0].item, "2.2");
  EXPECT_EQ(script[4].inside[1].kind, pdehost::ScriptAction::Kind::Button);
  EXPECT_EQ(script[5].kind, pdehost::ScriptAction::Kind::Button);
  for (const char* text : {"radio", "choose Brightness", "choose Brightness |", "choose | Lighter", "snapshot",
                           "dialog", "dialog A\n  dialog B"}) {
    pdehost::Script none;
    std::istringstream in(text);
    EXPECT_FALSE(pdehost::ParseScript(in, none, error)) << text;
  }
}

}  // namespace
