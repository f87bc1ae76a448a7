// Controls drawn again and the field being typed into, in the pictures
// pdehost saves: clicked check boxes and radio buttons, and list rows
// scrolled away and back, keep the pixels of their first picture (a title
// drawn over itself would darken); a focused field holding more text than
// it shows shows the end being typed, with its caret.
#include <gtest/gtest.h>

#include <sstream>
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

// What a picture's text says was last drawn in an edit field: its text
// (the characters drawn, where) and its caret (empty when none).
struct FieldDrawing {
  std::string text;
  geometry::Box textRect, caret;
};

FieldDrawing LastDrawingOf(const std::string& text, const geometry::Box& field) {
  FieldDrawing last;
  const size_t drawn = text.find("drawn since the last snapshot:\n");
  std::istringstream in(drawn == std::string::npos ? std::string() : text.substr(drawn));
  for (std::string line; std::getline(in, line);) {
    const std::string op = line.substr(0, line.find(' '));
    if (op == "draw" && geometry::boxOf(geometry::fieldOf(line, "bounds")).str() == field.str()) last = FieldDrawing{};
    if (op != "text" && op != "caret") continue;
    const geometry::Box rect = geometry::boxOf(geometry::fieldOf(line, "rect"));
    if (rect.top < field.top || rect.top >= field.bottom || !rect.meets(field)) continue;
    if (op == "caret") {
      last.caret = rect;
    } else {
      last.text = geometry::fieldOf(line, "text");
      last.textRect = rect;
    }
  }
  return last;
}

// Ink of black text: pixels darker than mid-grey in the area.
int InkIn(const Picture& picture, int left, int top, int right, int bottom) {
  int ink = 0;
  for (uint32_t pixel : picture.Area(left, top, right, bottom)) ink += Darkest(pixel) < 0x80;
  return ink;
}

// A long instruction typed into its field: the field shows the end being
// typed with the caret after it; Home shows the start with the caret
// before it; the field left for another shows its start and no caret.
TEST(HostRedraw, AFieldBeingTypedIntoShowsTheCaretAndTheTextAtIt) {
  HostFolder folder(ClosedPort(), kJobNotes);
  const std::string typed = "Deliver to room 12, second floor, by noon; ring the bell twice at the side door.";
  ASSERT_LE(typed.size(), 80u);  // what the note takes
  const std::string script = folder.Script("field Instructions\ntype " + typed +
                                           "\nsnapshot typing.png\nkey home\nsnapshot home.png\nkey shift-tab\n"
                                           "snapshot left.png\ncancel\n");
  const HostRun run = folder.Run({"--script", script, "--display-list"});
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(run.out.find("beep"), std::string::npos) << run.out;
  const geometry::Box field = BoundsOf(WindowOf(folder, "typing"), "etxt", typed);
  ASSERT_FALSE(field.empty()) << ReadFile(folder.path() + "/typing.txt");
  const int inLeft = field.left + 3, inRight = field.right - 3;  // inside the frame and its margin

  // The end: the characters in view end at the caret, inside the field.
  const FieldDrawing typing = LastDrawingOf(ReadFile(folder.path() + "/typing.txt"), field);
  ASSERT_FALSE(typing.caret.empty()) << ReadFile(folder.path() + "/typing.txt");
  EXPECT_EQ(typing.caret.right - typing.caret.left, 1);
  EXPECT_GE(typing.caret.left, inLeft);
  EXPECT_LE(typing.caret.right, inRight);
  EXPECT_EQ(typing.textRect.right, typing.caret.left);
  EXPECT_GE(typing.text.size(), 20u) << typing.text;
  EXPECT_LT(typing.text.size(), typed.size()) << typing.text;
  EXPECT_EQ(typed.substr(typed.size() - typing.text.size()), typing.text);
  // In the picture: the caret's column black from top to bottom, the
  // text's ink up to it and from the field's left edge.
  const Picture atEnd(folder.path() + "/typing.png");
  for (int v = typing.caret.top; v < typing.caret.bottom; ++v)
    EXPECT_EQ(atEnd.At(typing.caret.left, v), 0x000000u) << v;
  EXPECT_GT(InkIn(atEnd, typing.caret.left - 30, field.top + 1, typing.caret.left, field.bottom - 1), 0);
  EXPECT_GT(InkIn(atEnd, inLeft, field.top + 1, inLeft + 30, field.bottom - 1), 0);

  // Home: the start, the caret before it.
  const FieldDrawing home = LastDrawingOf(ReadFile(folder.path() + "/home.txt"), field);
  EXPECT_EQ(home.caret.left, inLeft);
  EXPECT_EQ(home.textRect.left, inLeft);
  EXPECT_EQ(home.text, typed);
  const Picture atStart(folder.path() + "/home.png");
  for (int v = home.caret.top; v < home.caret.bottom; ++v) EXPECT_EQ(atStart.At(inLeft, v), 0x000000u) << v;

  // Left for the field above: its start, no caret.
  const FieldDrawing left = LastDrawingOf(ReadFile(folder.path() + "/left.txt"), field);
  EXPECT_TRUE(left.caret.empty()) << left.caret.str();
  EXPECT_EQ(left.textRect.left, inLeft);
  EXPECT_EQ(left.text, typed);
}

}  // namespace
