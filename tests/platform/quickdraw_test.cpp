/*
 * Drives the headless drawing layer through a test window and checks the results two ways: the
 * pixels of the window image, read back with headless::PixelAt, and the list of drawing operations
 * the window records. Each test makes a TestWindow, makes it the current port before drawing and
 * sets the port back to null afterwards. The text tests pin font metrics to exact pixel widths,
 * the rectangle test checks the rectangle arithmetic and the clip region, and the drawing tests
 * compare pixels with the recorded list. The last test saves a PNG snapshot and reads its header.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ui_test_util.h"

namespace {

// Image pixels hold eight bits a component, so these constants are compared through sameColor,
// which ignores the low byte.
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack{0, 0, 0};
const RGBColor kRed{0xFFFF, 0, 0};

TEST(TextMetrics, SystemFontAndWidthTable) {
  TestWindow window;
  SetPortWindowPort(window);
  TextFont(systemFont);
  TextSize(13);
  TextFace(normal);
  FontInfo info{};
  GetFontInfo(&info);
  EXPECT_EQ(info.ascent, 12);
  EXPECT_EQ(info.descent, 4);
  EXPECT_EQ(info.leading, 0);
  TextSize(11);
  GetFontInfo(&info);
  EXPECT_EQ(info.ascent, 10);
  EXPECT_EQ(info.descent, 3);

  // Expected widths are sums of per-character advances at size 13: M is 12, so thirty make 360,
  // and I, l and 1 are 4, 3 and 8. Bold makes the same three characters 3 wider in all. A two-byte
  // UTF-8 é counts as one character of 9, each non-UTF-8 byte counts as a character of 9, and size
  // 26 doubles M to 24.
  struct Case {
    const char* text;
    short size;
    Style face;
    short width;
  } cases[] = {
      {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 13, normal, 360},  // thirty M
      {"Il1", 13, normal, 4 + 3 + 8},
      {"Il1", 13, bold, 4 + 3 + 8 + 3},
      {"é", 13, normal, 9},         // a UTF-8 character of two bytes
      {"\xA5\xA5", 13, normal, 18},  // not UTF-8: Mac OS Roman, a character per byte
      {"M", 26, normal, 24},
      {"a b", 12, normal, 6 + 4 + 7},
  };
  for (const auto& c : cases) {
    TextSize(c.size);
    TextFace(c.face);
    // The length is the byte count from strlen, so the é case passes two bytes that must measure
    // as one character.
    EXPECT_EQ(TextWidth(c.text, 0, short(std::strlen(c.text))), c.width) << c.text;
  }
  TextSize(13);
  TextFace(normal);
  const char withNul[] = "ab";  // measured with its terminating NUL
  // The three bytes include the NUL after "ab": 7 for a, 8 for b and 5 for the NUL, which is
  // measured like any other byte.
  EXPECT_EQ(TextWidth(withNul, 0, 3), 7 + 8 + 5);
  // Clears the current port so nothing drawn later goes to this window once it is disposed.
  SetPort(nullptr);
}

TEST(TextMetrics, ThemeTextDimensionsAndTruncation) {
  Owned<CFStringRef> text(makeString("Paper Loaded"));
  Point bounds{0, 0};
  SInt16 baseline = 0;
  // With wrapping off, bounds comes back holding the text's height in v and its width in h; the
  // width is kept as full for the truncation check below.
  ASSERT_EQ(GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, false, &bounds, &baseline), noErr);
  EXPECT_EQ(bounds.v, 16);
  EXPECT_EQ(baseline, -4);
  const short full = bounds.h;

  CFMutableStringRef cut = CFStringCreateMutableCopy(nullptr, 0, text);
  Boolean truncated = false;
  // Truncating at the end to 40 pixels puts an ellipsis, U+2026, in place of the tail, so the
  // result ends with that character and is no wider than 40.
  ASSERT_EQ(TruncateThemeText(cut, kThemeSystemFont, kThemeStateActive, 40, truncEnd, &truncated), noErr);
  EXPECT_TRUE(truncated);
  Point cutBounds{0, 0};
  GetThemeTextDimensions(cut, kThemeSystemFont, kThemeStateActive, false, &cutBounds, nullptr);
  EXPECT_LE(cutBounds.h, 40);
  EXPECT_EQ(CFStringGetCharacterAtIndex(cut, CFStringGetLength(cut) - 1), 0x2026);
  // Measured against the full width, the already-cut text fits, so truncated comes back false.
  ASSERT_EQ(TruncateThemeText(cut, kThemeSystemFont, kThemeStateActive, full, truncEnd, &truncated), noErr);
  EXPECT_FALSE(truncated);  // what fits is left alone
  CFRelease(cut);

  // Wrapping to a width gives more lines.
  Point wrapped{0, 50};
  // With wrapping on, bounds.h going in is the width to wrap to; the 32 coming out is two lines of
  // the 16 measured above.
  GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, true, &wrapped, nullptr);
  EXPECT_EQ(wrapped.v, 32);
  EXPECT_LE(wrapped.h, 50);
}

// Rect is built as top, left, bottom, right, and Point is v then h.
TEST(Rectangles, UnionSectInsetAndRegions) {
  Rect a = rect(0, 0, 10, 10), b = rect(5, 5, 20, 30), r{};
  UnionRect(&a, &b, &r);
  EXPECT_TRUE(EqualRect(&r, &(const Rect&)rect(0, 0, 20, 30)));
  Rect empty{};
  // An empty rectangle adds nothing to a union, so the result is b alone.
  UnionRect(&empty, &b, &r);
  EXPECT_TRUE(EqualRect(&r, &b));
  EXPECT_TRUE(SectRect(&a, &b, &r));
  EXPECT_TRUE(EqualRect(&r, &(const Rect&)rect(5, 5, 10, 10)));
  Rect far = rect(50, 50, 60, 60);
  EXPECT_FALSE(SectRect(&a, &far, &r));
  // Insetting the 10-pixel square by 6 on each side gives top 6 and bottom 4, which is an empty
  // rectangle.
  InsetRect(&a, 6, 6);
  EXPECT_TRUE(EmptyRect(&a));
  // Point{5, 5} is b's top-left corner, and that corner counts as inside.
  EXPECT_TRUE(PtInRect(Point{5, 5}, &b));
  EXPECT_FALSE(PtInRect(Point{20, 5}, &b));  // bottom and right are outside

  TestWindow window;
  SetPortWindowPort(window);
  // The clip is saved first and restored with SetClip, so the window's clip ends as it began.
  RgnHandle saved = NewRgn();
  GetClip(saved);
  ClipRect(&b);
  RgnHandle now = NewRgn();
  GetClip(now);
  Rect bounds{};
  GetRegionBounds(now, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &b));
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(now);
  SetPort(nullptr);
}

TEST(Drawing, ShapesLandOnTheImageAndInTheDisplayList) {
  TestWindow window(100, 60);
  SetPortWindowPort(window);
  // The list is emptied so that the indices checked below count only this test's operations.
  headless::ClearDisplayList(window);

  Rect box = rect(10, 10, 30, 40);
  ForeColor(redColor);
  PaintRect(&box);
  ForeColor(blackColor);
  FrameRect(&box);
  // The clip covers h 60 to 69 and v 0 to 59. The wide rectangle spans v 40 to 49 and h 50 to 89,
  // so only its h 60 to 69 part is painted, in the current colour, black.
  Rect clipped = rect(0, 60, 60, 70);
  ClipRect(&clipped);
  Rect wide = rect(40, 50, 50, 90);
  PaintRect(&wide);  // only the clipped strip is painted
  Rect all = rect(-1000, -1000, 1000, 1000);
  ClipRect(&all);
  // A 2-by-2 pen drawn from h 50, v 5 to h 90, v 5 covers rows 5 and 6, which is why v 6 is black
  // and v 7 is white.
  PenSize(2, 2);
  MoveTo(50, 5);
  LineTo(90, 5);
  PenNormal();

  // The polygon records the pen moves made between OpenPoly and ClosePoly; the last LineTo returns
  // to the start, which gives four points in the list.
  PolyHandle poly = OpenPoly();
  MoveTo(70, 20);
  LineTo(90, 20);
  LineTo(80, 35);
  LineTo(70, 20);
  ClosePoly();
  RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  PaintPoly(poly);
  KillPoly(poly);
  SetPort(nullptr);

  // PixelAt takes h, then v.
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 20, 20), kRed));    // inside the painted box
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 10, 10), kBlack));  // its frame
  // The box spans h 10 to 39 and v 10 to 29, so this is the frame's bottom-right pixel.
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 39, 29), kBlack));
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 40, 30), kWhite));  // right and bottom are outside
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 65, 45), kBlack));
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 55, 45), kWhite));  // outside the clip
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 70, 6), kBlack));   // the 2-pixel line
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 70, 7), kWhite));
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 80, 24), blue));

  const auto& list = headless::DisplayList(window);
  // The five items are the painted box, its frame, the clipped paint at index 2, the line and the
  // polygon.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].op, headless::DisplayOp::PaintRect);
  EXPECT_TRUE(sameColor(list[0].color, kRed));
  EXPECT_EQ(list[1].op, headless::DisplayOp::FrameRect);
  EXPECT_EQ(list[3].op, headless::DisplayOp::Line);
  EXPECT_EQ(list[4].op, headless::DisplayOp::PaintPoly);
  EXPECT_EQ(list[4].points.size(), 4u);
}

TEST(Drawing, TextIsRecordedWithItsMeasuredBox) {
  TestWindow window;
  SetPortWindowPort(window);
  headless::ClearDisplayList(window);
  TextSize(13);
  MoveTo(10, 30);
  // A Pascal string: the first byte is the length, 2, and "Hi" follows it.
  DrawString((ConstStr255Param) "\x02Hi");
  Point pen{};
  GetPen(&pen);
  // At size 13, H advances 10 and i advances 3.
  EXPECT_EQ(pen.h, 10 + 10 + 3);
  Rect box = rect(40, 10, 100, 50);
  const char words[] = "one two three";
  // The box is 40 pixels wide, from h 10 to 50, and each line it lays out is recorded as a Text
  // item of its own.
  TETextBox(words, long(sizeof words - 1), &box, teFlushLeft);
  SetPort(nullptr);

  const auto& list = headless::DisplayList(window);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].op, headless::DisplayOp::Text);
  EXPECT_EQ(list[0].text, "Hi");
  // The box's top, 18, is baseline 30 less ascent 12; its bottom, 34, is baseline plus descent 4;
  // its left is the starting pen, 10; its right is 23, where the pen ended.
  EXPECT_TRUE(EqualRect(&list[0].rect, &(const Rect&)rect(18, 10, 34, 23)));
  std::vector<std::string> lines;
  for (const auto& item : list)
    if (item.op == headless::DisplayOp::Text && &item != &list[0]) lines.push_back(item.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));  // 40 pixels wide: a word a line
}

// Each character is drawn where the metrics put it, and no glyph's ink
// passes the measured end of the text, whatever font renders it: the
// rendering font's "@" and "m" are wider than the metrics' at this size.
TEST(Drawing, TextIsDrawnWithTheMetricsAdvances) {
  TestWindow window(300, 60);
  SetPortWindowPort(window);
  headless::ClearDisplayList(window);
  TextSize(13);
  MoveTo(10, 30);
  const std::string text = "@@@@@@@@@@mmmmmmmmmm\xC3\xA9";  // ten "@", ten "m", "é"
  DrawText(text.data(), 0, short(text.size()));
  Point pen{};
  GetPen(&pen);
  SetPort(nullptr);

  const auto& list = headless::DisplayList(window);
  ASSERT_EQ(list.size(), 1u);
  const headless::DisplayItem& run = list[0];
  std::vector<SInt16> expected;
  int at = 10;
  // These are the characters' left edges from the starting pen at 10, so the é starts at 10 + 20 ×
  // 12 = 250.
  for (int i = 0; i < 10; ++i, at += 12) expected.push_back(SInt16(at));  // "@" is 12 at size 13
  for (int i = 0; i < 10; ++i, at += 12) expected.push_back(SInt16(at));  // "m" too
  expected.push_back(SInt16(at));
  at += textmetrics::kNonAsciiWidth13;
  EXPECT_EQ(run.lefts, expected);
  // Both the run's box and the pen end after the é's non-ASCII advance.
  EXPECT_EQ(run.rect.right, at);
  EXPECT_EQ(pen.h, at);
  // Ink inside the run, none to its right.
  bool inked = false;
  // Scanning the run's box from the starting pen up to its end must find at least one pixel that
  // is not white.
  for (int h = 10; h < at; ++h)
    for (int v = run.rect.top; v < run.rect.bottom; ++v) inked = inked || !sameColor(headless::PixelAt(window, h, v), kWhite);
  EXPECT_TRUE(inked);
  // A band 30 pixels wide, reaching 2 rows past the box above and below, must stay white; ink from
  // a glyph wider than its metric would land here.
  for (int h = at; h < at + 30; ++h)
    for (int v = run.rect.top - 2; v < run.rect.bottom + 2; ++v)
      ASSERT_TRUE(sameColor(headless::PixelAt(window, h, v), kWhite)) << h << "," << v;
}

TEST(Drawing, SnapshotOfADrawnWindow) {
  TestWindow window(120, 80);
  ControlRef box = checkBox(window, rect(10, 10, 30, 110), "Option");
  // Value 1 checks the box, so its mark is drawn; that is the black checked at h 15, v 20.
  SetControlValue(box, 1);
  ControlRef pane = userPane(window, rect(40, 10, 70, 110));
  // A lambda with no captures converts to the draw procedure pointer; it paints the pane's bounds
  // green.
  ControlUserPaneDrawUPP draw = [](ControlRef c, ControlPartCode) {
    Rect r;
    GetControlBounds(c, &r);
    ForeColor(greenColor);
    PaintRect(&r);
  };
  SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
  // Showing the window draws its controls, so every pixel check comes after this call.
  ShowWindow(window);

  // One file per process: the test may run in several processes at once.
  const std::string path = std::string(VEK_BINARY_DIR) + "/snapshot_test." + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(headless::SaveWindowPNG(window, path));
  // The PNG header gives the image size.
  std::ifstream png(path, std::ios::binary);
  unsigned char header[24] = {};
  png.read(reinterpret_cast<char*>(header), sizeof header);
  // Bytes 1 to 3 of the PNG signature spell PNG, and the IHDR chunk after it holds the width at
  // offset 16 and the height at offset 20, both big-endian, which be32 assembles.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
  auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  EXPECT_EQ(be32(16), 120);
  EXPECT_EQ(be32(20), 80);
  std::filesystem::remove(path);

  EXPECT_TRUE(sameColor(headless::PixelAt(window, 60, 55), RGBColor{0, 0xFFFF, 0}));  // the pane's paint
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 15, 20), kBlack));  // the check box's mark
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 5, 5), kWhite));

  // Hiding the pane erases it; the next update draws what lies under it.
  HideControl(pane);
  EXPECT_TRUE(sameColor(headless::PixelAt(window, 60, 55), kWhite));
}

}  // namespace
