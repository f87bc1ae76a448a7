// The colour pane in the host, end to end: the demo's script (the print
// mode and the pane's own options, kept in the ticket file for the next
// run), the pane against the simulated print server of a colour printer
// with two-way switched on, a server that cannot be reached, and the
// script actions the colour pane needs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/closed_port.h"
#include "dialog.h"
#include "host_folder.h"
#include "printserver/server.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";
const std::string kScript = std::string(VEK_EXAMPLES) + "/scripts/colour.script";
const std::string kColourPrinter = std::string(VEK_EXAMPLES) + "/printserver/colour-printer.txt";

using ServerChange = std::function<void(printserver::PrintServerConfig&)>;

// The demo's colour printer, changed for the case, its calls logged.
std::unique_ptr<printserver::PrintServer> ColourServer(const ServerChange& change = {}) {
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(kColourPrinter, &config.data, &error)) << error;
  config.logCalls = true;
  if (change) change(config);
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

// The demo printer's colour key, made when the data has none.
printserver::ColourKeyData& Key(printserver::PrintServerConfig& config, const std::string& key) {
  auto& keys = config.data.devices.at(0).colour.keys;
  for (auto& k : keys)
    if (k.key == key) return k;
  return keys.emplace_back(printserver::ColourKeyData{key, std::nullopt, {}});
}

// The localized name of a key's value.
void Name(printserver::PrintServerConfig& config, const std::string& key, const std::string& value,
          const std::string& name) {
  config.data.strings["en_US"].contextual.push_back({key + "_" + value, name});
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

size_t Count(const std::string& out, const std::string& text) {
  size_t n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

// The calls of one operation the server answered.
size_t CallsOf(const printserver::PrintServer& server, const std::string& operation) {
  size_t n = 0;
  for (const auto& call : server.calls()) n += call.operation == operation;
  return n;
}

// Two-way switched on, and the server's settings in.
const std::string kTwoWayOn = "wait Settings…\ncheck Use two-way communication\nwait Settings…\n";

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
  auto server = ColourServer([](printserver::PrintServerConfig& c) { c.data.features = {{"DUPLEX", "true"}}; });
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

// A server key with more values than a pop-up of the saved model holds
// (100): the rest are left out, the model is kept in the ticket, and the
// next print job finds the pane's and the dialog's choices again.
TEST(HostColour, AKeyWithMoreValuesThanTheTicketHoldsLosesNoChoice) {
  for (const int count : {101, 256}) {
    SCOPED_TRACE(count);
    auto server = ColourServer([count](printserver::PrintServerConfig& c) {
      std::vector<std::string> values;
      for (int i = 1; i <= count; ++i) values.push_back("P" + std::to_string(i));
      Key(c, "*QWOutProfile") = {"*QWOutProfile", "P1", values};
    });
    HostFolder folder(server->port(), kBundle);
    const std::string settings = folder.path() + "/settings.plist";
    HostRun run = folder.Run({"--server-address", "127.0.0.1", "--settings", settings, "--script",
                              folder.Script(kTwoWayOn +
                                            "choose Brightness | Lighter\nbutton Settings…\n"
                                            "choose Output Profile | P100\nbutton OK\nok\n")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "Sync: 0\n")) << run.out;
    EXPECT_EQ(ReadFile(folder.path() + "/stderr.txt"), "");
    const char* const kept[] = {"  Print Mode: Expert Colour\n", "  Brightness: Lighter\n", "  Output Profile: P100\n",
                                "    site 81: %%BeginFeature: *QWOutProfile P100\\n"};
    for (const char* line : kept) EXPECT_TRUE(Has(run.out, line)) << line << run.out;
    EXPECT_FALSE(Has(run.out, "P101")) << "a value beyond the saved model's pop-up is left out";

    run = folder.Run({"--settings", settings, "--script", folder.Script("wait Settings…\nok\n")});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* line : kept) EXPECT_TRUE(Has(run.out, line)) << "the next print job: " << line << run.out;
  }
}

// A server default that is not among its values: the pop-up starts with
// the PPD's choice when the server offers it (Pure Black: On), else with
// the first value (CMYK Simulation), and the job carries it.
TEST(HostColour, AServerDefaultMissingFromItsValues) {
  auto server = ColourServer([](printserver::PrintServerConfig& c) {
    Key(c, "*QWPureBlack") = {"*QWPureBlack", "Maybe", {"Off", "On"}};
    Key(c, "*QWSimulation") = {"*QWSimulation", "XYZ", {"FOGRA39", "SWOP"}};
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--script",
       folder.Script(kTwoWayOn + "button Settings…\nsnapshot expert.png\nbutton OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  for (const char* line : {"  Pure Black: On\n", "  CMYK Simulation: FOGRA39\n",
                           "    site 81: %%BeginFeature: *QWPureBlack On\\n/QWPB true def\\n%%EndFeature\\n\n",
                           "    site 81: %%BeginFeature: *QWSimulation FOGRA39\\n /KQZsetDynamicOption where\\n"})
    EXPECT_TRUE(Has(run.out, line)) << line << run.out;
}

// The server also feeds the custom RGB source's gamma: its item replaces
// the PPD's, the custom-RGB dialog edits it, and the job carries the user's
// gamma once.
TEST(HostColour, AServerGammaCarriesTheUsersCustomGamma) {
  auto server = ColourServer([](printserver::PrintServerConfig& c) {
    Key(c, "*QWRGBOtherGamma") = {"*QWRGBOtherGamma", "G22", {"G18", "G22", "G24"}};
    c.data.strings["en_US"].plain.push_back({"*QWRGBOtherGamma", "Gamma"});
    for (const auto& [value, name] : {std::pair{"G18", "1.8"}, {"G22", "2.2"}, {"G24", "2.4"}})
      Name(c, "*QWRGBOtherGamma", value, name);
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--script",
       folder.Script(kTwoWayOn +
                     "button Settings…\nchoose RGB Source | Custom\n"
                     "dialog RGBCustomSetup\n  choose Gamma | 1.8\n  button OK\nbutton Custom Setup...\n"
                     "button OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "    in RGBCustomSetup:\n      choose Gamma | 1.8\n      button OK\n")) << run.out;
  EXPECT_EQ(Count(run.out, "  Gamma: "), 1u) << run.out;
  EXPECT_TRUE(Has(run.out, "  Gamma: 1.8\n")) << run.out;
  EXPECT_EQ(Count(run.out, "    site -9: *QWRGBOtherGamma\n"), 1u) << run.out;
  EXPECT_EQ(Count(run.out, "    site 81: %%BeginFeature: *QWRGBOtherGamma"), 1u) << run.out;
  EXPECT_TRUE(Has(run.out, "    site 81: %%BeginFeature: *QWRGBOtherGamma G18\\n/QWGamma 1.8 def\\n%%EndFeature\\n\n"))
      << run.out;
}

// For each server value the summary shows what the job carries: a value
// of the PPD's pop-up goes with the PPD's PostScript; one the PPD lacks
// cannot, and the job and the summary keep the PPD's own choice.
TEST(HostColour, TheSummaryShowsWhatTheJobCarries) {
  auto server = ColourServer([](printserver::PrintServerConfig& c) {
    Key(c, "*QWBlkOverprint") = {"*QWBlkOverprint", "Off", {"Off", "TextGraphics", "AllObjects"}};
    c.data.strings["en_US"].plain.push_back({"*QWBlkOverprint", "Black Overprint"});
    Name(c, "*QWBlkOverprint", "Off", "Off");
    Name(c, "*QWBlkOverprint", "TextGraphics", "Text and Graphics");
    Name(c, "*QWBlkOverprint", "AllObjects", "All Objects");
  });
  struct Case {
    const char* choose;
    const char* summary;
    const char* job;
  } cases[] = {
      {"Black Overprint | Off", "  Black Overprint: Off\n", "*QWBlkOverprint Off\\n/QWBO false def\\n"},
      {"Black Overprint | Text and Graphics", "  Black Overprint: Text and Graphics\n",
       "*QWBlkOverprint TextGraphics\\n/QWBO true def\\n"},
      {"Black Overprint | All Objects", "  Black Overprint: Off\n", "*QWBlkOverprint Off\\n/QWBO false def\\n"},
      {"RGB Source | Adobe RGB (1998)", "  RGB Source: Adobe RGB (1998)\n",
       "*QWRGBOverride ADOBE\\n /KQZsetDynamicOption where\\n"},
  };
  for (const Case& c : cases) {
    HostFolder folder(server->port(), kBundle);
    const HostRun run = folder.Run(
        {"--server-address", "127.0.0.1", "--script",
         folder.Script(kTwoWayOn + "button Settings…\nchoose " + c.choose + "\nbutton OK\nok\n")});
    EXPECT_EQ(run.status, 0) << c.choose << run.out;
    EXPECT_TRUE(Has(run.out, c.summary)) << c.choose << run.out;
    EXPECT_TRUE(Has(run.out, std::string("    site 81: %%BeginFeature: ") + c.job)) << c.choose << run.out;
  }
}

// The second print job, from the model saved in the ticket, still knows
// the PPD's device-link option: it asks the server for its device links
// again, and the expert dialog shows the link in use.
TEST(HostColour, ASecondPrintJobFromTheTicketShowsItsDeviceLink) {
  auto server = ColourServer();
  HostFolder folder(server->port(), kBundle);
  const std::string ppd = folder.path() + "/links.ppd";
  std::ofstream(ppd) << ReadFile(kPPD) << "*%VEKSpecialOption *DeviceLink: True\n";
  const std::string settings = folder.path() + "/settings.plist";
  const std::string choose =
      "button Settings…\nchoose RGB Source | sRGB IEC61966-2.1\nchoose Output Profile | Glossy paper\n";
  HostRun run = folder.Run({"--ppd", ppd, "--server-address", "127.0.0.1", "--settings", settings, "--script",
                            folder.Script(kTwoWayOn + choose + "snapshot first.png\nbutton OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  const size_t first = CallsOf(*server, "ICCM_doesDeviceLinkProfileExist");
  EXPECT_GT(first, 0u);

  run = folder.Run({"--ppd", ppd, "--settings", settings, "--script",
                    folder.Script("wait Settings…\nbutton Settings…\nsnapshot second.png\nbutton OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "  Output Profile: Glossy paper\n")) << run.out;
  EXPECT_EQ(CallsOf(*server, "ICCM_doesDeviceLinkProfileExist"), 2 * first) << "the second job's fetch asks again";
  EXPECT_EQ(ReadFile(folder.path() + "/second.png").substr(1, 3), "PNG");
}

// A server with the colour product that keeps no colour settings for the
// device: the pane keeps the PPD's expert settings, as with two-way off,
// and says nothing.
TEST(HostColour, ADeviceWithoutColourKeysKeepsThePPDsSettings) {
  auto server = ColourServer([](printserver::PrintServerConfig& c) { c.data.devices.at(0).colour.keys.clear(); });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--server-address", "127.0.0.1", "--script",
       folder.Script(kTwoWayOn + "button Settings…\nchoose Rendering Style | Presentation\nbutton OK\nok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_FALSE(Has(run.out, "alert:")) << run.out;
  for (const char* line : {"  RGB Source: sRGB\n", "  Rendering Style: Presentation\n", "  Gamma: 2.2\n",
                           "    site -9: *QWRGBSep\n",
                           "    site 81: %%BeginFeature: *QWColorRendDict Presentation\\n/QWCRD (Pres) def\\n"})
    EXPECT_TRUE(Has(run.out, line)) << line << run.out;
  const std::string list = ReadFile(folder.path() + "/Library/Preferences/VEK.MeltrinPrinter.plist");
  EXPECT_TRUE(Has(list, "<true/>")) << "two-way stays on: " << list;
}

// The bytes of an injection entry as the host prints it ("\n", "\\" and
// "\xHH" escapes).
std::string EntryBytes(const std::string& printed) {
  std::string bytes;
  for (size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] != '\\' || i + 1 == printed.size()) {
      bytes += printed[i];
    } else if (printed[i + 1] == 'n') {
      bytes += '\n', ++i;
    } else if (printed[i + 1] == 'x') {
      bytes += char(std::stoi(printed.substr(i + 2, 2), nullptr, 16)), i += 3;
    } else {
      bytes += printed[i + 1], ++i;
    }
  }
  return bytes;
}

// A server value of 255 bytes: its comment line is cut to 255 bytes, at a
// character boundary, and the string literal keeps the value whole.
TEST(HostColour, AValueOf255BytesKeepsItsCommentLineShort) {
  std::string value = "x";
  while (value.size() < 255) value += "\xC3\xA9";  // é
  ASSERT_EQ(value.size(), 255u);
  auto server = ColourServer([&value](printserver::PrintServerConfig& c) {
    Key(c, "*QWRGBOverride") = {"*QWRGBOverride", value, {"SRGB", value}};
  });
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script(kTwoWayOn + "ok\n")});
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string start = "    site 81: %%BeginFeature: *QWRGBOverride ";
  const size_t at = run.out.find(start);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string entry = EntryBytes(run.out.substr(at + 13, run.out.find('\n', at) - at - 13));
  const std::string comment = entry.substr(0, entry.find('\n'));
  const std::string head = "%%BeginFeature: *QWRGBOverride ";
  EXPECT_EQ(comment.size(), 254u) << "255 bytes would end inside a character";
  EXPECT_EQ(comment, head + value.substr(0, 254 - head.size()));
  EXPECT_TRUE(Has(entry, "{ pop (*QWRGBOverride) (" + value + ") KQZsetDynamicOption } if\n")) << entry;
}

// Each failure of the server's colour settings says what failed.
TEST(HostColour, EachFetchFailureHasItsOwnText) {
  struct Case {
    const char* name;
    ServerChange change;
    const char* text;
  } cases[] = {
      {"connection lost", [](printserver::PrintServerConfig& c) { c.closeAfterCalls = 14; },
       "The print server could not be reached, or the connection to it was lost."},
      {"walk failed",
       [](printserver::PrintServerConfig& c) {
         c.handlers["CLDF_getNextValue"].run = [](const std::vector<printserver::Item>&,
                                                  printserver::ReplyWriter& out,
                                                  printserver::CallContext&) { return printserver::code(out, -42); };
       },
       "The print server's colour settings could not be read."},
  };
  for (const Case& c : cases) {
    auto server = ColourServer(c.change);
    HostFolder folder(server->port(), kBundle);
    const HostRun run = folder.Run({"--server-address", "127.0.0.1", "--script", folder.Script(kTwoWayOn + "ok\n")});
    EXPECT_EQ(run.status, 0) << c.name << run.out;
    EXPECT_EQ(Count(run.out, std::string("    alert: The print server's colour settings are not available. ") +
                                 c.text + "\n"),
              1u)
        << c.name << run.out;
  }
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
