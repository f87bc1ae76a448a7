// The expert-colour dialog's flow diagram in the window's display list: the
// arrows and lines as vertex lists, the pen of each path, and the panes'
// layout operations.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "colour_dialog_test_util.h"

namespace {

using namespace colour_dialog_test;

constexpr RGBColor kActive = {0x3800, 0x7500, 0xD700};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

bool operator==(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Points as (h, v) pairs.
std::vector<std::pair<int, int>> Vertices(const headless::DisplayItem& item) {
  std::vector<std::pair<int, int>> out;
  for (const Point& p : item.points) out.push_back({p.h, p.v});
  return out;
}

// What was painted (polygons and rectangles) while the line pane n was
// drawn, in order.
std::vector<headless::DisplayItem> PaintOfLine(WindowRef window, SInt32 n) {
  std::vector<headless::DisplayItem> out;
  bool inLine = false;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    if (item.op == headless::DisplayOp::Control) {
      inLine = item.id.signature == kLine && item.id.id == n;
      if (inLine) out.clear();
      continue;
    }
    if (inLine && (item.op == headless::DisplayOp::PaintPoly || item.op == headless::DisplayOp::PaintRect))
      out.push_back(item);
  }
  return out;
}

// The one colour the line pane was painted with; "none" or "mixed".
std::string PenOf(WindowRef window, SInt32 n) {
  const std::vector<headless::DisplayItem> paint = PaintOfLine(window, n);
  if (paint.empty()) return "none";
  for (const headless::DisplayItem& item : paint)
    if (!(item.color == paint.front().color)) return "mixed";
  if (paint.front().color == kActive) return "active";
  if (paint.front().color == kWhite) return "white";
  return "other";
}

TEST(ColourDiagram, ArrowsAndLinesAreTheirVertexLists) {
  TestWindow window(200, 200);
  SetPortWindowPort(window);
  struct Case {
    const char* what;
    void (*draw)(Rect);
    Rect rect;
    std::vector<std::pair<int, int>> vertices;  // empty: a painted rectangle
    Rect painted;
  } cases[] = {
      {"right arrow filling 15 pixels", UI_ExpertColor::DrawHorizontalArrow, {10, 20, 25, 60},
       {{20, 15}, {53, 15}, {53, 10}, {60, 17}, {53, 25}, {53, 20}, {20, 20}, {20, 15}}, {}},
      {"right arrow centred in 25 pixels", UI_ExpertColor::DrawHorizontalArrow, {10, 20, 35, 60},
       {{20, 20}, {53, 20}, {53, 15}, {60, 22}, {53, 30}, {53, 25}, {20, 25}, {20, 20}}, {}},
      {"up arrow", [](Rect r) { UI_ExpertColor::DrawVerticalArrow(r, true); }, {10, 30, 60, 45},
       {{35, 60}, {40, 60}, {40, 17}, {45, 17}, {37, 10}, {30, 17}, {35, 17}, {35, 60}}, {}},
      {"down arrow centred in 25 pixels", [](Rect r) { UI_ExpertColor::DrawVerticalArrow(r, false); }, {10, 30, 60, 55},
       {{40, 10}, {45, 10}, {45, 53}, {50, 53}, {42, 60}, {35, 53}, {40, 53}, {40, 10}}, {}},
      {"horizontal line", UI_ExpertColor::DrawHorizontalLine, {10, 20, 21, 60}, {}, {13, 20, 18, 60}},
      {"thin horizontal line", UI_ExpertColor::DrawHorizontalLine, {10, 20, 13, 60}, {}, {10, 20, 13, 60}},
      {"vertical line", UI_ExpertColor::DrawVerticalLine, {10, 20, 60, 35}, {}, {10, 25, 60, 30}},
  };
  for (const Case& c : cases) {
    headless::ClearDisplayList(window);
    c.draw(c.rect);
    const auto& list = headless::DisplayList(window);
    ASSERT_EQ(list.size(), 1u) << c.what;
    if (c.vertices.empty()) {
      EXPECT_EQ(list[0].op, headless::DisplayOp::PaintRect) << c.what;
      EXPECT_TRUE(EqualRect(&list[0].rect, &c.painted)) << c.what;
    } else {
      EXPECT_EQ(list[0].op, headless::DisplayOp::PaintPoly) << c.what;
      EXPECT_EQ(Vertices(list[0]), c.vertices) << c.what;
    }
  }
}

class DiagramTest : public ExpertDialogTest {
 protected:
  WindowRef Shown() {
    UI_ExpertColor& expert = Open(ExpertPPD());
    expert.show();
    return expert.window();
  }
  // Redraws the panes and gives each one's pen.
  std::vector<std::string> Pens(std::initializer_list<SInt32> lines) {
    headless::ClearDisplayList(Sheet());
    headless::Redraw(Sheet(), true);
    std::vector<std::string> out;
    for (SInt32 n : lines) out.push_back(PenOf(Sheet(), n));
    return out;
  }
};

TEST_F(DiagramTest, TheBlackPathsFollowPureBlackAndOverprint) {
  Shown();
  ASSERT_TRUE(dialog->isPureBlackOn());
  ASSERT_TRUE(dialog->isBlackOverprintOn());
  EXPECT_EQ(Pens({17, 18, 19, 20, 21}), (std::vector<std::string>(5, "active")));
  ASSERT_GT(headless::Click(Control(8)), -1);  // pure black off
  EXPECT_EQ(Pens({17, 18, 19, 20, 21}), (std::vector<std::string>(5, "white")));
  ASSERT_GT(headless::Click(Control(8)), -1);  // on again, overprint stays off
  EXPECT_EQ(Pens({17, 18, 19, 20, 21}), (std::vector<std::string>{"active", "white", "active", "white", "active"}));
}

// With both black-overprint options each has a branch of its own: the
// path runs through the ones that are on, and with both off no overprint
// path is drawn. The trunk and the way into the output carry either.
TEST_F(DiagramTest, TheOverprintPathRunsThroughTheOptionsThatAreOn) {
  const struct Case {
    const char* overprint;
    const char* control;
    bool throughOverprint, throughControl;
    std::vector<std::string> pens;  // 18, 20, 25, 26
  } cases[] = {
      {"OFF", "TextOnly", false, true, {"mixed", "mixed", "active", "active"}},
      {"ON", "OFF", true, false, {"active", "active", "white", "white"}},
      {"OFF", "OFF", false, false, {"white", "white", "white", "white"}},
      {"ON", "TextOnly", true, true, {"active", "active", "active", "active"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.overprint) + " / " + c.control);
    UI_ExpertColor& expert = Open(ExpertPPD({}, MoreExpertOptions()));
    expert.show();
    for (SInt32 n : {18, 20, 25, 26}) EXPECT_TRUE(Visible(Sheet(), kLine, n)) << n;
    Choose(10, c.overprint);
    Choose(12, c.control);
    EXPECT_EQ(expert.isBlackOverprintOn(), c.throughOverprint || c.throughControl);
    EXPECT_EQ(Faults(Sheet()), "");
    const std::set<std::string> reached = geometry::PathReaches(geometry::FromHeadless(Sheet()));
    EXPECT_EQ(reached.count("PGMA/210"), c.throughOverprint ? 1u : 0u);
    EXPECT_EQ(reached.count("PGMA/212"), c.throughControl ? 1u : 0u);
    EXPECT_EQ(Pens({18, 20, 25, 26}), c.pens);
    dialog.reset();
  }
  // One option alone takes the flow's place and the whole of 18 and 20;
  // the second branch is not there.
  UI_ExpertColor& expert = Open(ExpertPPD({"*QWBlkOverprint"}, MoreExpertOptions()));
  expert.show();
  Choose(12, "TextOnly");
  EXPECT_EQ(Faults(Sheet()), "");
  EXPECT_EQ(geometry::PathReaches(geometry::FromHeadless(Sheet())).count("PGMA/212"), 1u);
  EXPECT_FALSE(Visible(Sheet(), kLine, 25));
  EXPECT_FALSE(Visible(Sheet(), kLine, 26));
  EXPECT_EQ(Pens({18, 20}), (std::vector<std::string>{"active", "active"}));
}

TEST_F(DiagramTest, TheRGBPathsFollowTheSourceAndTheSeparation) {
  Shown();
  // No RGB source: the EPS and other-formats branch appears.
  EXPECT_EQ(Pens({5, 6, 7}), (std::vector<std::string>(3, "none")));
  Choose(1, "NONE");
  EXPECT_EQ(Pens({5, 6, 7}), (std::vector<std::string>(3, "active")));
  bool texts = false;
  for (const headless::DisplayItem& item : headless::DisplayList(Sheet()))
    if (item.op == headless::DisplayOp::Text && item.text == "Other formats") texts = true;
  EXPECT_TRUE(texts);
  Choose(1, "SRGB");
  EXPECT_EQ(Pens({5, 6, 7}), (std::vector<std::string>(3, "none")));

  // The separation lights one path and whitens the other; with the
  // separation shown the output path's two arrows are one.
  Choose(5, "Simulation");
  EXPECT_EQ(Pens({3, 4, 8, 9, 10}), (std::vector<std::string>{"white", "white", "active", "active", "active"}));
  Choose(5, "Output");
  EXPECT_EQ(Pens({3, 4, 8, 9, 10}), (std::vector<std::string>{"active", "active", "white", "white", "white"}));
  EXPECT_FALSE(Visible(Sheet(), kLine, 23));
  EXPECT_FALSE(Visible(Sheet(), kLine, 22));
  const Rect four = headless::StateOf(ControlOf(Sheet(), kLine, 4)).bounds;
  EXPECT_EQ(four.bottom, dialog->lineRect(23).bottom);
}

TEST_F(DiagramTest, SpotColoursOnShortenTheirArrow) {
  Shown();
  const Rect kept = dialog->lineRect(15);
  ASSERT_GT(kept.bottom - kept.top, 15);
  EXPECT_EQ(headless::StateOf(ControlOf(Sheet(), kLine, 15)).bounds.top, kept.bottom - 15);
  EXPECT_EQ(Pens({16}), (std::vector<std::string>{"active"}));
  ASSERT_GT(headless::Click(Control(7)), -1);  // off: the step back in its kept bounds
  const Rect off = headless::StateOf(ControlOf(Sheet(), kLine, 15)).bounds;
  EXPECT_TRUE(EqualRect(&off, &kept));
  EXPECT_EQ(Pens({15, 16}), (std::vector<std::string>{"active", "white"}));
  EXPECT_EQ(PaintOfLine(Sheet(), 15).size(), 3u) << "line, line, arrow";
}

TEST_F(DiagramTest, JoinsAndArrowStartsUseTheKeptBounds) {
  Shown();
  struct Join {
    int a, b;
    bool arrow, horizontal;
    Rect expected;
  } joins[] = {
      {12, 13, true, true, {183, 254, 198, 470}},   // one row: the band is already 15 high
      {22, 8, false, false, {73, 444, 156, 449}},   // a 15-wide union narrowed to a 5-pixel line
      {11, 17, true, true, {244, 56, 259, 90}},     // rows apart: a 15-pixel band in the middle
      {23, 4, true, false, {68, 540, 173, 555}},
  };
  for (const Join& j : joins) {
    dialog->joinDialogArrows(j.a, j.b, j.arrow, j.horizontal);
    const Rect first = headless::StateOf(ControlOf(Sheet(), kLine, j.a)).bounds;
    const Rect second = headless::StateOf(ControlOf(Sheet(), kLine, j.b)).bounds;
    const Rect keptA = dialog->lineRect(j.a);
    EXPECT_TRUE(EqualRect(&first, &keptA)) << j.a;
    EXPECT_TRUE(EqualRect(&second, &j.expected))
        << j.a << "->" << j.b << ": " << second.top << "," << second.left << "," << second.bottom << "," << second.right;
  }

  // The RGB source's pop-up grew past the arrow's start: the arrow starts 4
  // pixels after it, once.
  ControlRef source = Control(1);
  Rect bounds = headless::StateOf(source).bounds;
  bounds.right = SInt16(dialog->lineRect(2).left + 10);
  SetControlBounds(source, &bounds);
  EXPECT_TRUE(dialog->adjustArrowWidth(201, 2));
  EXPECT_EQ(headless::StateOf(ControlOf(Sheet(), kLine, 2)).bounds.left, bounds.right + 4);
  EXPECT_FALSE(dialog->adjustArrowWidth(201, 2));
  EXPECT_FALSE(dialog->adjustArrowWidth(204, 2)) << "a control right of the arrow moves nothing";
  EXPECT_FALSE(dialog->adjustArrowWidth(299, 2)) << "no such control";
}

TEST_F(DiagramTest, WithoutASimulationSpeedTheCMYKArrowsJoin) {
  UI_ExpertColor& expert = Open(ExpertPPD({"*QWSimSpeed", "*QWBlkOverprint"}));
  expert.show();
  const Rect joined = headless::StateOf(ControlOf(Sheet(), kLine, 13)).bounds;
  EXPECT_EQ(joined.left, expert.lineRect(12).left);
  EXPECT_EQ(joined.right, expert.lineRect(13).right);
  EXPECT_FALSE(Visible(Sheet(), kLine, 18)) << "no overprint option: its arrows go";
  EXPECT_FALSE(Visible(Sheet(), kLine, 20));
}

// One set of options and the choices a user makes among them: option k
// gets the keyword chosen (a check box: On or Off).
struct Choices {
  const char* what;
  std::vector<std::string> without;
  std::vector<std::pair<int, const char*>> choices;
};

class FlowTest : public DiagramTest {
 protected:
  // Every path of the diagram runs from its caption into the output: each
  // arrow ends on the frame it enters or on the next line, a line joins
  // the next control shown, a row without its option is not drawn,
  // nothing overlaps.
  void ExpectWhole(const Choices& c) {
    SCOPED_TRACE(c.what);
    const bool control = std::find(c.without.begin(), c.without.end(), "*QWBlkOvpCtrl") == c.without.end();
    UI_ExpertColor& expert = Open(ExpertPPD(c.without, control ? MoreExpertOptions() : std::string()));
    expert.show();
    for (const auto& [k, option] : c.choices) {
      ControlRef box = Control(k);
      if (headless::StateOf(box).kind.kind == kControlKindCheckBox) {
        if ((GetControl32BitValue(box) == 1) != (std::string(option) == "On")) {
          ASSERT_GT(headless::Click(box), -1);
        }
      } else {
        Choose(k, option);
      }
    }
    EXPECT_EQ(Faults(Sheet()), "");
    dialog.reset();
  }
};

TEST_F(FlowTest, EveryPathIsWholeAfterEachChoice) {
  const Choices cases[] = {
      {"every option", {}, {}},
      {"separation simulation", {}, {{5, "Simulation"}}},
      {"separation back to output", {}, {{5, "Simulation"}, {5, "Output"}}},
      {"RGB source none", {}, {{1, "NONE"}}},
      {"spot colours and pure black off", {}, {{7, "Off"}, {8, "Off"}}},
      {"pure black off and on again", {}, {{8, "Off"}, {8, "On"}}},
      {"fast simulation", {}, {{6, "FAST"}}},
  };
  for (const Choices& c : cases) ExpectWhole(c);
}

TEST_F(FlowTest, EveryPathIsWholeWithoutTheOptionsAPPDLacks) {
  const Choices cases[] = {
      {"no rendering style, simulation", {"*QWColorRendDict"}, {{5, "Simulation"}}},
      {"no rendering style nor RGB source", {"*QWColorRendDict", "*QWRGBOverride"}, {{5, "Simulation"}}},
      {"no RGB source", {"*QWRGBOverride"}, {}},
      {"no separation", {"*QWRGBSep"}, {}},
      {"no spot colours nor speed", {"*QWSpotColors", "*QWSimSpeed"}, {}},
      {"no CMYK simulation nor speed", {"*QWSimulation", "*QWSimSpeed"}, {}},
      {"no pure black", {"*QWPureBlack"}, {}},
      {"the overprint control alone", {"*QWBlkOverprint"}, {}},
      {"no overprint", {"*QWBlkOverprint", "*QWBlkOvpCtrl"}, {}},
  };
  for (const Choices& c : cases) ExpectWhole(c);
}

// The faults of the diagram show in what was painted: an arrow stopping
// short of the box, a path starting again away from its control, two heads
// on one straight path, an arrow into a control's empty place.
TEST_F(DiagramTest, ABrokenPathShowsInWhatWasPainted) {
  struct Case {
    const char* what;
    void (*breakIt)(UI_ExpertColor&, WindowRef);
    const char* fault;
  } cases[] = {
      {"the CMYK arrow 2 pixels short of the box",
       [](UI_ExpertColor&, WindowRef sheet) {
         ControlRef line = ControlOf(sheet, kLine, 13);
         Rect r = headless::StateOf(line).bounds;
         r.right = SInt16(r.right - 2);
         HideControl(line);
         SetControlBounds(line, &r);
         ShowControl(line);
       },
       "Line/13: arrow ends on nothing"},
      {"the output line starting away from the rendering style",
       [](UI_ExpertColor&, WindowRef sheet) {
         ControlRef line = ControlOf(sheet, kLine, 3);
         Rect r = headless::StateOf(line).bounds;
         r.left = SInt16(r.left + 26);
         HideControl(line);
         SetControlBounds(line, &r);
         ShowControl(line);
       },
       "Line/3: the line"},
      {"the output arrow in two",
       [](UI_ExpertColor& expert, WindowRef) {
         expert.setControlRect(4, true);
         expert.setControlRect(23, true);
         expert.ShowUIArrow(23);
       },
       "Line/4: arrow ends on nothing"},
      {"an arrow into a hidden control", [](UI_ExpertColor&, WindowRef sheet) { HideControl(ControlOf(sheet, kPGMA, 202)); },
       "Line/2: arrow ends on nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_ExpertColor& expert = Open(ExpertPPD());
    expert.show();
    ASSERT_EQ(Faults(Sheet()), "");
    c.breakIt(expert, Sheet());
    EXPECT_NE(Faults(Sheet()).find(c.fault), std::string::npos) << Faults(Sheet());
    dialog.reset();
  }
}

}  // namespace
