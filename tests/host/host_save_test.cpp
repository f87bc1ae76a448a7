// A pane whose option model the print-settings ticket cannot hold (a
// pop-up of more items than the saved model keeps): every pane's Sync
// fails, and says on standard error what failed, instead of reporting a
// success after which the next print job has lost every choice.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/closed_port.h"
#include "host_folder.h"

namespace {

// The example PPD with a pop-up of 101 items in its paper-tray group.
std::string PPDWithALongPopUp() {
  std::string text = ReadFile(kPPD);
  text += "*%VEKFlags *QWMedia\n*%VEKGroup *QWMedia QWRDTrays/Paper Trays\n*OpenUI *QWMedia/Media: PickOne\n";
  for (int i = 1; i <= 101; ++i) {
    const std::string n = std::to_string(i);
    text += "*QWMedia M" + n + "/Media " + n + ": \"<</MediaType (M" + n + ")>> setpagedevice\"\n";
  }
  return text + "*CloseUI: *QWMedia\n";
}

TEST(HostSave, EveryPaneReportsAModelTheTicketCannotHold) {
  struct Case {
    const char* bundle;
    const char* told;  // the line on standard error
    const char* job;   // what this job still carries; null: nothing checked
  } cases[] = {
      {"Pigmora", "Pigmora: the colour settings could not be kept in the print settings (-36)\n",
       "    site 81: %%BeginFeature: *QWColorMode CMYK\\n"},
      {"Statora", "Statora: the pane's settings could not be kept in the print settings (-36)\n", nullptr},
      {"TorvoJobNotes", "TorvoJobNotes: the notes could not be kept in the print settings (-36)\n", nullptr},
  };
  for (const Case& c : cases) {
    HostFolder folder(ClosedPort(), std::string(VEK_BINARY_DIR) + "/bundles/" + c.bundle + ".plugin");
    const std::string ppd = folder.path() + "/long.ppd";
    std::ofstream(ppd) << PPDWithALongPopUp();
    const HostRun run = folder.Run({"--ppd", ppd});
    EXPECT_EQ(run.status, 1) << c.bundle << run.out;
    EXPECT_NE(run.out.find("Initialize: 0 "), std::string::npos) << c.bundle << run.out;
    EXPECT_NE(run.out.find("\nSync: -36\n"), std::string::npos) << c.bundle << run.out;
    EXPECT_EQ(ReadFile(folder.path() + "/stderr.txt"), c.told) << c.bundle;
    if (c.job) {
      EXPECT_NE(run.out.find(c.job), std::string::npos) << c.bundle << run.out;
    }
  }
}

}  // namespace
