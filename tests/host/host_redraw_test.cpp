// Controls drawn again, in the pictures pdehost saves: clicked check boxes
// and radio buttons, and list rows scrolled away and back, keep the pixels
// of their first picture (a title drawn over itself would darken).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/closed_port.h"
#include "../support/window_geometry.h"
#include "host_folder.h"
#include "host_picture.h"

namespace {

const std::string kColour = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";
const std::string kJobNotes = std::string(VEK_BINARY_DIR) + "/bundles/TorvoJobNotes.plugin";
const std::string kLongList = std::string(VEK_FIXTURES) + "/host/longlist.ppd";

// The window as the text beside a picture describes it.
geometry::Window WindowOf(const HostFolder& folder, const std::string& picture) {
  geometry::Window window;
  geometry::AddText(ReadFile(folder.path() + "/" + picture + ".txt"), window);
  return window;
}

// The bounds of the first control of the kind shown with that title or
// text; empty when there is none.
geometry::Box BoundsOf(const geometry::Window& window, const std::string& kind, const std::string& title) {
  for (const geometry::Control& c : window.controls)
    if (c.kind == kind && c.visible && (c.title == title || c.text == title)) return c.bounds;
  return {};
}

std::vector<uint32_t> AreaOf(const Picture& picture, const geometry::Box& box) {
  return picture.Area(box.left, box.top, box.right, box.bottom);
}

// A check box and radio buttons clicked keep their titles' pixels; clicked
// back, the whole of each control is as first pictured.
TEST(HostRedraw, ClickedControlsKeepTheirTitlesPixels) {
  HostFolder folder(ClosedPort(), kColour);
  const std::string script = folder.Script(
      "wait Settings…\n"
      "snapshot first.png\n"
      "check Image Smoothing\n"
      "radio Greyscale\n"
      "snapshot clicked.png\n"
      "check Image Smoothing\n"
      "radio Standard Colour\n"
      "snapshot back.png\n"
      "ok\n");
  const HostRun run = folder.Run({"--script", script, "--display-list"});
  ASSERT_EQ(run.status, 0) << run.out;
  const geometry::Window window = WindowOf(folder, "first");
  const Picture first(folder.path() + "/first.png"), clicked(folder.path() + "/clicked.png"),
      back(folder.path() + "/back.png");
  ASSERT_FALSE(first.Empty() || clicked.Empty() || back.Empty());
  const struct {
    const char* kind;
    const char* title;
  } controls[] = {
      {"cbox", "Image Smoothing"}, {"rdio", "Standard Colour"}, {"rdio", "Greyscale"}, {"rdio", "Expert Colour"}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.title);
    const geometry::Box bounds = BoundsOf(window, c.kind, c.title);
    ASSERT_FALSE(bounds.empty());
    geometry::Box title = bounds;
    title.left += 18;  // right of the mark
    EXPECT_EQ(Differing(AreaOf(clicked, title), AreaOf(first, title)), 0u);
    EXPECT_EQ(Differing(AreaOf(back, bounds), AreaOf(first, bounds)), 0u);
  }
}

// The job-notes list paged down and back up shows its rows as first
// pictured: the titles drawn once, the fields and the scroll bar in place.
TEST(HostRedraw, ListRowsScrolledBackKeepTheirPixels) {
  HostFolder folder(ClosedPort(), kJobNotes);
  const std::string script =
      folder.Script("snapshot first.png\nscroll down\nsnapshot down.png\nscroll up\nsnapshot back.png\ncancel\n");
  const HostRun run = folder.Run({"--ppd", kLongList, "--script", script, "--display-list"});
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_NE(run.out.find("  scroll down\n    the list shows rows 3 to 7 of 7\n"), std::string::npos) << run.out;
  ASSERT_NE(run.out.find("  scroll up\n    the list shows rows 1 to 5 of 7\n"), std::string::npos) << run.out;
  const geometry::Box list = BoundsOf(WindowOf(folder, "first"), "datb", "");
  ASSERT_FALSE(list.empty());
  const Picture first(folder.path() + "/first.png"), down(folder.path() + "/down.png"),
      back(folder.path() + "/back.png");
  EXPECT_GT(Differing(AreaOf(down, list), AreaOf(first, list)), 0u);
  EXPECT_EQ(Differing(AreaOf(back, list), AreaOf(first, list)), 0u);
}

}  // namespace
