#include <map>
#include <utility>

#include "ui_test_util.h"

namespace {

constexpr DataBrowserPropertyID kCheck = FOUR_CHAR_CODE("onex");
constexpr DataBrowserPropertyID kTitle = FOUR_CHAR_CODE("twox");
constexpr DataBrowserPropertyID kField = FOUR_CHAR_CODE("foux");

// What the browser asked for and drew, in order.
struct Walk {
  std::vector<std::string> steps;
  std::map<DataBrowserItemID, Rect> cells;
  std::map<DataBrowserItemID, ThemeButtonValue> checks;
  std::vector<std::string> notes;
} gWalk;

OSStatus itemData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
                  Boolean set) {
  if (property == kTitle && !set) {
    gWalk.steps.push_back("text " + std::to_string(item));
    Owned<CFStringRef> text(makeString(("Row " + std::to_string(item)).c_str()));
    return SetDataBrowserItemDataText(data, text);
  }
  if (property == kCheck) {
    if (set) return GetDataBrowserItemDataButtonValue(data, &gWalk.checks[item]);
    return SetDataBrowserItemDataButtonValue(data, gWalk.checks[item]);
  }
  return errDataBrowserPropertyNotSupported;
}

void drawItem(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemState,
              const Rect* cell, SInt16, Boolean) {
  if (property != kField) return;
  gWalk.steps.push_back("draw " + std::to_string(item));
  gWalk.cells[item] = *cell;
}

void notified(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message) {
  if (message == kDataBrowserItemAdded || message == kDataBrowserItemRemoved) return;
  gWalk.notes.push_back(std::to_string(message) + ":" + std::to_string(item));
}

void addColumn(ControlRef browser, DataBrowserPropertyID id, OSType type, UInt32 flags, UInt16 min, UInt16 max) {
  DataBrowserListViewColumnDesc column{};
  column.propertyDesc = {id, type, flags};
  column.headerBtnDesc.minimumWidth = min;
  column.headerBtnDesc.maximumWidth = max;
  ASSERT_EQ(AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn), noErr);
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    gWalk = Walk{};
    Rect bounds = rect(10, 10, 209, 210);
    ASSERT_EQ(CreateDataBrowserControl(window, &bounds, kDataBrowserListView, &browser), noErr);
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(itemData);
    callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(notified);
    SetDataBrowserCallbacks(browser, &callbacks);
    DataBrowserCustomCallbacks custom;
    InitDataBrowserCustomCallbacks(&custom);
    custom.u.v1.drawItemCallback = NewDataBrowserDrawItemUPP(drawItem);
    SetDataBrowserCustomCallbacks(browser, &custom);
    SetDataBrowserHasScrollBars(browser, false, true);
    SetDataBrowserListViewHeaderBtnHeight(browser, 0);
    SetDataBrowserTableViewRowHeight(browser, 38);
    for (DataBrowserItemID item = 1; item <= 10; ++item) items.push_back(item);
    ASSERT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, UInt32(items.size()), items.data(), 0), noErr);
  }
  TestWindow window{300, 240};
  ControlRef browser = nullptr;
  std::vector<DataBrowserItemID> items;
};

TEST_F(Browser, DrawingWalksTheVisibleRowsAndScrolls) {
  addColumn(browser, kTitle, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags, 80, 80);
  addColumn(browser, kField, kDataBrowserCustomType, 0, 100, 200);
  ASSERT_EQ(AutoSizeDataBrowserListViewColumns(browser), noErr);
  UInt16 width = 0;
  GetDataBrowserTableViewNamedColumnWidth(browser, kField, &width);
  EXPECT_EQ(width, 103);  // content 200 - 2 (frame) - 15 (scroll bar) = 183 = 80 + 103

  Draw1Control(browser);
  // Rows 1 to 6 meet the content (11 to 208; row 6 starts at 201).
  std::vector<std::string> expected;
  for (int item = 1; item <= 6; ++item) {
    expected.push_back("text " + std::to_string(item));
    expected.push_back("draw " + std::to_string(item));
  }
  EXPECT_EQ(gWalk.steps, expected);
  EXPECT_TRUE(EqualRect(&gWalk.cells[1], &(const Rect&)rect(11, 91, 49, 194)));
  EXPECT_TRUE(EqualRect(&gWalk.cells[6], &(const Rect&)rect(201, 91, 239, 194)));

  gWalk.steps.clear();
  ASSERT_EQ(SetDataBrowserScrollPosition(browser, 50, 0), noErr);  // redraws
  EXPECT_EQ(gWalk.steps.front(), "text 2");
  EXPECT_EQ(gWalk.steps.back(), "draw 7");
  EXPECT_EQ(gWalk.cells[2].top, 11 + 38 - 50);

  // An item out of view still has its cell, outside the content.
  Rect cell{};
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 10, kField, kDataBrowserPropertyEnclosingPart, &cell), noErr);
  EXPECT_EQ(cell.top, 11 + 9 * 38 - 50);
  EXPECT_EQ(GetDataBrowserItemPartBounds(browser, 11, kField, kDataBrowserPropertyEnclosingPart, &cell),
            errDataBrowserItemNotFound);
  EXPECT_EQ(GetDataBrowserItemPartBounds(browser, 10, kCheck, kDataBrowserPropertyEnclosingPart, &cell),
            errDataBrowserPropertyNotFound);

  // Scrolling is pinned to what the rows need; revealing scrolls the least.
  SetDataBrowserScrollPosition(browser, 10000, 0);
  UInt32 top = 0, left = 0;
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, 10u * 38 - 197);
  SetDataBrowserScrollPosition(browser, 0, 0);
  RevealDataBrowserItem(browser, 8, kField, kDataBrowserRevealOnly);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, 8u * 38 - 197);
  RevealDataBrowserItem(browser, 2, kField, kDataBrowserRevealOnly);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, 38u);

  // Removing every item leaves nothing to walk.
  ASSERT_EQ(RemoveDataBrowserItems(browser, kDataBrowserNoItem, 0, nullptr, 0), noErr);
  gWalk.steps.clear();
  Draw1Control(browser);
  EXPECT_TRUE(gWalk.steps.empty());
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, 0u);
}

TEST_F(Browser, FarRowsStayOutOfViewWhateverTheirDistance) {
  // Thousands of rows lie beyond what 16-bit coordinates reach; none of
  // them may wrap around into view.
  addColumn(browser, kField, kDataBrowserCustomType, 0, 100, 200);
  SetDataBrowserTableViewRowHeight(browser, 18);
  std::vector<DataBrowserItemID> more;
  for (DataBrowserItemID item = 11; item <= 4000; ++item) more.push_back(item);
  ASSERT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, UInt32(more.size()), more.data(), 0), noErr);
  Draw1Control(browser);
  EXPECT_EQ(gWalk.steps.size(), 11u);  // rows 1 to 11 meet the 197 pixels of content
  EXPECT_EQ(gWalk.steps.back(), "draw 11");
  Rect cell{};
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 3642, kField, kDataBrowserPropertyEnclosingPart, &cell), noErr);
  EXPECT_GE(cell.top, 209);  // below the content

  SetDataBrowserScrollPosition(browser, 3999 * 18, 0);  // pinned to the last rows
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 1, kField, kDataBrowserPropertyEnclosingPart, &cell), noErr);
  EXPECT_LE(cell.bottom, 11);  // above the content
  EXPECT_EQ(gWalk.steps.back(), "draw 4000");
}

TEST_F(Browser, ClickingACheckBoxCellSelectsAndToggles) {
  addColumn(browser, kCheck, kDataBrowserCheckboxType,
            kDataBrowserListViewDefaultColumnFlags | kDataBrowserPropertyIsMutable | kDataBrowserListViewSelectionColumn,
            26, 26);
  addColumn(browser, kTitle, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags, 80, 80);
  SetDataBrowserSelectionFlags(browser, kDataBrowserSelectOnlyOne);
  gWalk.checks[3] = kThemeButtonOn;

  EXPECT_EQ(headless::ClickDataBrowserCell(browser, 3, kCheck), 0);
  EXPECT_EQ(gWalk.checks[3], kThemeButtonOff);
  EXPECT_TRUE(IsDataBrowserItemSelected(browser, 3));
  headless::ClickDataBrowserCell(browser, 4, kCheck);
  EXPECT_EQ(gWalk.checks[4], kThemeButtonOn);
  EXPECT_FALSE(IsDataBrowserItemSelected(browser, 3));
  EXPECT_EQ(gWalk.notes, (std::vector<std::string>{"5:3", "14:0", "6:3", "5:4", "14:0"}));

  // A text column is not toggled; a click on an unknown item does nothing.
  gWalk.notes.clear();
  headless::ClickDataBrowserCell(browser, 4, kTitle);
  EXPECT_TRUE(gWalk.notes.empty());
  EXPECT_EQ(headless::ClickDataBrowserCell(browser, 42, kTitle), -1);
}

// The rectangles painted in the scroll bar's column (right of the content,
// 194 to 209), in drawing order.
std::vector<Rect> ScrollBarPaint(WindowRef window) {
  std::vector<Rect> painted;
  for (const headless::DisplayItem& item : headless::DisplayList(window))
    if (item.op == headless::DisplayOp::PaintRect && item.rect.left == 194 && item.rect.right == 209)
      painted.push_back(item.rect);
  return painted;
}

bool Same(const Rect& a, const Rect& b) { return EqualRect(&a, &b); }

// The scroll bar shows where the list stands and pages it on a click of
// its track.
TEST_F(Browser, ScrollBarShowsThePositionAndPagesOnAClick) {
  addColumn(browser, kTitle, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags, 80, 80);
  std::vector<DataBrowserItemID> more;
  for (DataBrowserItemID item = 11; item <= 15; ++item) more.push_back(item);
  AddDataBrowserItems(browser, kDataBrowserNoItem, UInt32(more.size()), more.data(), 0);
  const UInt32 end = 15 * 38 - 197;  // the last scroll position
  ShowWindow(window);
  headless::ClearDisplayList(window);
  Draw1Control(browser);
  // The track is as high as the content (11 to 208); the thumb's share of
  // it is the 197 pixels of content in 570 of rows: 68 pixels, at the top.
  std::vector<Rect> painted = ScrollBarPaint(window);
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_TRUE(Same(painted[0], rect(11, 194, 208, 209)));
  EXPECT_TRUE(Same(painted[1], rect(11, 194, 79, 209)));
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageUpPart), -1);  // nothing above the thumb

  // A page is the five whole rows the content shows; the last page is
  // pinned to the rows' end, the thumb then at the track's bottom.
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageDownPart), kControlPageDownPart);
  UInt32 top = 0, left = 0;
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, 5u * 38);
  headless::ClearDisplayList(window);
  headless::ClickDataBrowserScrollBar(browser, kControlPageDownPart);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, end);
  painted = ScrollBarPaint(window);
  ASSERT_FALSE(painted.empty());
  EXPECT_TRUE(Same(painted.back(), rect(140, 194, 208, 209)));
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageDownPart), -1);
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageUpPart), kControlPageUpPart);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, end - 5 * 38);
  // The thumb is no track to page with.
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlIndicatorPart), kControlIndicatorPart);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, end - 5 * 38);

  // A handler that takes the browser's click keeps the list where it is.
  EventHandlerRef taker = nullptr;
  static const EventTypeSpec kClicks[] = {{kEventClassControl, kEventControlClick}};
  InstallEventHandler(GetControlEventTarget(browser), [](EventHandlerCallRef, EventRef, void*) { return OSStatus(noErr); },
                      1, kClicks, nullptr, &taker);
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageUpPart), 0);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, end - 5 * 38);
  RemoveEventHandler(taker);

  // Every row in view: an empty track, nothing to click.
  RemoveDataBrowserItems(browser, kDataBrowserNoItem, 0, nullptr, 0);
  headless::ClearDisplayList(window);
  Draw1Control(browser);
  painted = ScrollBarPaint(window);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_TRUE(Same(painted[0], rect(11, 194, 208, 209)));
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(browser, kControlPageDownPart), -1);
  SetDataBrowserHasScrollBars(browser, false, false);
  headless::ClearDisplayList(window);
  Draw1Control(browser);
  EXPECT_TRUE(ScrollBarPaint(window).empty());
}

// A drawing callback that asks for the list again while its rows are
// drawn, as a pane moving its fields into the rows in view does: once, or
// every time.
bool gAskOnce = false, gAskAlways = false;

void drawItemAsking(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                    DataBrowserItemState state, const Rect* cell, SInt16 depth, Boolean colour) {
  drawItem(browser, item, property, state, cell, depth, colour);
  if (gAskAlways || std::exchange(gAskOnce, false)) Draw1Control(browser);
}

// Such a list is drawn as one picture, its pixels those of a list drawn
// without the asking: each title drawn once, the frame and the scroll bar
// outside the rows' clip.
TEST_F(Browser, ACallbackAskingForTheListAgainGetsOnePicture) {
  addColumn(browser, kTitle, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags, 80, 80);
  addColumn(browser, kField, kDataBrowserCustomType, 0, 100, 200);
  ShowWindow(window);
  headless::Redraw(window, true);
  const Rect bounds = rect(10, 10, 209, 210);
  const std::vector<uint32_t> once = pixelsIn(window, bounds);
  DataBrowserCustomCallbacks custom;
  InitDataBrowserCustomCallbacks(&custom);
  custom.u.v1.drawItemCallback = NewDataBrowserDrawItemUPP(drawItemAsking);
  SetDataBrowserCustomCallbacks(browser, &custom);
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always ? "always" : "once");
    gAskOnce = !always;
    gAskAlways = always;
    Draw1Control(browser);
    gAskAlways = false;
    EXPECT_EQ(differingPixels(pixelsIn(window, bounds), once), 0u);
  }
}

TEST_F(Browser, ItemsAndColumnsAreChecked) {
  const DataBrowserItemID again[] = {3};
  EXPECT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, 1, again, 0), paramErr);
  const DataBrowserItemID zero[] = {0};
  EXPECT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, 1, zero, 0), paramErr);
  const DataBrowserItemID unknown[] = {99};
  EXPECT_EQ(RemoveDataBrowserItems(browser, kDataBrowserNoItem, 1, unknown, 0), errDataBrowserItemNotFound);
  UInt32 count = 0;
  GetDataBrowserItemCount(browser, kDataBrowserNoItem, false, 0, &count);
  EXPECT_EQ(count, 10u);

  addColumn(browser, kTitle, kDataBrowserTextType, 0, 80, 80);
  DataBrowserListViewColumnDesc dup{};
  dup.propertyDesc = {kTitle, kDataBrowserTextType, 0};
  EXPECT_EQ(AddDataBrowserListViewColumn(browser, &dup, kDataBrowserListViewAppendColumn), paramErr);
  EXPECT_EQ(RemoveDataBrowserTableViewColumn(browser, kTitle), noErr);
  EXPECT_EQ(RemoveDataBrowserTableViewColumn(browser, kTitle), errDataBrowserPropertyNotFound);
}

}  // namespace
