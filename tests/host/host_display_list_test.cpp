// pdehost's text beside each picture it saves: the window's controls and
// what was drawn since that window's previous picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "../support/closed_port.h"
#include "host_folder.h"

namespace {

const std::string kColour = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The lines of a text that begin with `start`.
std::string LinesStarting(const std::string& text, const std::string& start) {
  std::string lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) lines += text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return lines;
}

std::string Drawn(const std::string& text) {
  const std::string heading = "drawn since the last snapshot:\n";
  const size_t at = text.find(heading);
  return at == std::string::npos ? std::string() : text.substr(at + heading.size());
}

// A picture before and after one click: the first text holds the whole
// window as first drawn, the second only the repaint the click caused, and
// both the controls as they stand.
TEST(HostDisplayList, EachPictureHasItsWindowAsText) {
  HostFolder folder(ClosedPort(), kColour);
  const std::string script = folder.Script(
      "wait Settings…\n"
      "snapshot before.png\n"
      "check Image Smoothing\n"
      "snapshot after.png\n"
      "ok\n");
  const HostRun run = folder.Run({"--script", script, "--png", folder.path() + "/end.png", "--display-list"});
  ASSERT_EQ(run.status, 0) << run.out;

  const std::string before = ReadFile(folder.path() + "/before.txt");
  const std::string after = ReadFile(folder.path() + "/after.txt");
  const std::string end = ReadFile(folder.path() + "/end.txt");
  EXPECT_EQ(before.rfind("window name=\"\" title=\"\" size=525x324\n", 0), 0u) << before;
  EXPECT_EQ(LinesStarting(before, "control kind=cbox id=Cntl/304 "),
            "control kind=cbox id=Cntl/304 bounds=20,85,400,103 visible=1 enabled=1 active=1 value=0 depth=2 "
            "title=\"Image Smoothing\"\n");
  EXPECT_NE(LinesStarting(after, "control kind=cbox id=Cntl/304 ").find(" value=1 "), std::string::npos) << after;

  // The first picture holds the window as it was first drawn, with the
  // pop-up's arrow as a polygon and the frames with their pens.
  EXPECT_NE(Drawn(before).find("text=\"Print Mode\""), std::string::npos) << before;
  EXPECT_NE(Drawn(before).find("poly color=#000000 points="), std::string::npos) << before;
  EXPECT_NE(Drawn(before).find("frame rect=20,60,400,80 color=#000000 pen=1x1\n"), std::string::npos) << before;
  // The second only what the click repainted: the check box, not the group
  // box above it.
  EXPECT_NE(Drawn(after).find("draw id=Cntl/304 bounds=20,85,400,103\n"), std::string::npos) << after;
  EXPECT_EQ(Drawn(after).find("text=\"Print Mode\""), std::string::npos) << after;
  // Nothing was drawn between the last snapshot and the end.
  EXPECT_EQ(Drawn(end), "") << end;
}

TEST(HostDisplayList, OnlyWhenAskedFor) {
  HostFolder folder(ClosedPort(), kColour);
  const HostRun run = folder.Run({"--script", folder.Script("snapshot one.png\nok\n"), "--png", folder.path() + "/end.png"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Exists(folder.path() + "/one.png"));
  EXPECT_FALSE(Exists(folder.path() + "/one.txt"));
  EXPECT_FALSE(Exists(folder.path() + "/end.txt"));
}

// A text that cannot be written fails the run as a picture that cannot be
// saved does.
TEST(HostDisplayList, ATextThatCannotBeWrittenFailsTheRun) {
  HostFolder folder(ClosedPort(), kColour);
  mkdir((folder.path() + "/one.txt").c_str(), 0700);
  const HostRun run =
      folder.Run({"--script", folder.Script("snapshot one.png\nok\n"), "--display-list"});
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("    could not save one.png\n"), std::string::npos) << run.out;
}

}  // namespace
