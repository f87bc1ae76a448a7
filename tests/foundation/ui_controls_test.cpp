/*
 * Tests the control helpers on headless windows: sizing a control to its text, setting font
 * styles, titles and truncated titles, filling menus from option-model pop-ups, and the
 * chasing-arrows pair. Each test builds controls in a test window, or loads them from the test
 * pane's interface file through the ControlUtilities fixture. It then calls one helper and reads
 * back bounds, titles or visibility through the headless state accessors. Rectangles are compared
 * field by field with sameRect and printed with str when a check fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "plugin_test_util.h"
#include "ppd_model_util.h"
#include "ui/ControlUtils.h"
#include "ui/UI_ChasingArrows.h"
#include "ui/UI_DialogWait.h"
#include "ui_test_util.h"

namespace {

using uitest::Bounds;
using uitest::Text;
using uitest::Width;

// 'M' is 12 pixels wide in the system font, 10 in the small system font.
std::string Ms(int count) { return std::string(size_t(count), 'M'); }

// Compares all four edges; the tests check rectangles with this instead of an equality operator.
bool sameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Formats a rectangle as {top, left, bottom, right}, the same field order as the brace
// initialisers used in the tests, so a failure message can be read against the expected value.
std::string str(const Rect& r) {
  return "{" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
         std::to_string(r.right) + "}";
}

// Returns nullptr when creation fails, so a failed button shows up as a null control in the sizing
// call that follows.
ControlRef pushButton(WindowRef window, const Rect& bounds, const std::string& title) {
  ControlRef button = nullptr;
  CFOwned<CFStringRef> text(uitest::NewString(title.c_str()));
  CreatePushButtonControl(window, &bounds, text, &button);
  return button;
}

std::string menuItem(MenuRef menu, MenuItemIndex item) {
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return "<none>";
  CFOwned<CFStringRef> owned(text);
  return Text(text);
}

// The window "Control Utilities" of the test pane's interface file: a radio
// group {'Rgrp', 1} of three buttons and the pop-ups {'Popb', 1} and
// {'Popb', 2}.
class ControlUtilities : public ::testing::Test {
 protected:
  // An ASSERT failure in SetUp stops the test before its body runs, so the tests can rely on
  // window_ holding the nib's window.
  void SetUp() override {
    ASSERT_NE(testPaneBundle(), nullptr);
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReferenceWithCFBundle(testPaneBundle(), CFSTR("TestPane"), &nib), noErr);
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Control Utilities"), &window_), noErr);
    DisposeNibReference(nib);
  }
  // window_ stays null when loading fails, so it is only disposed when it was created.
  void TearDown() override {
    if (window_) DisposeWindow(window_);
  }
  // Looks controls up by signature and id, the pairs named in the comment above the class.
  ControlRef control(OSType signature, SInt32 id) { return headless::FindControl(window_, signature, id); }

  WindowRef window_ = nullptr;
};

// Every case starts from a fresh button 80 pixels wide, {10, 100, 30, 180}. Growing right keeps
// the left edge at 100. Growing left keeps the right edge at 180, which is why the 356-pixel width
// takes the left edge to -176.
TEST(SizeControl, PushButtonsGrowOnlyWhenTheirTitleDoesNotFit) {
  uitest::TestWindow w;
  const struct {
    const char* what;
    std::string title;
    bool growRight;
    Rect expected;
  } cases[] = {
      {"300-pixel title, right", Ms(25), true, {10, 100, 30, 328}},   // min(328, 200) + 28
      {"300-pixel title, left", Ms(25), false, {10, -176, 30, 180}},  // 300 + 56, right edge kept
      {"120-pixel title, right", Ms(10), true, {10, 100, 30, 276}},   // 148 + 28
      {"fits", "OK", true, {10, 100, 30, 180}},                       // 19 + 28 <= 80
      {"fits exactly", "MMMM", false, {10, 100, 30, 180}},            // 48 + 28 <= 80
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef button = pushButton(w.window, Rect{10, 100, 30, 180}, c.title);
    ControlUtils::SizeControl(button, w.window, c.growRight);
    EXPECT_TRUE(sameRect(Bounds(button), c.expected)) << str(Bounds(button));
  }
}

// Unlike push buttons, check boxes and static texts also shrink: each starts 200 pixels wide and
// ends at its text's width plus a margin.
TEST(SizeControl, CheckBoxesAndStaticTextsFollowTheirText) {
  uitest::TestWindow w;
  const Rect bounds = {10, 100, 30, 300};
  CFOwned<CFStringRef> five(uitest::NewString(Ms(5).c_str()));  // 60 pixels

  ControlRef box = nullptr;
  CreateCheckBoxControl(w.window, &bounds, five, 0, true, &box);
  ControlUtils::SizeControl(box, w.window, true);
  // 60 pixels of text plus 20 gives the width 80.
  EXPECT_TRUE(sameRect(Bounds(box), Rect{10, 100, 30, 180})) << str(Bounds(box));
  SetControlBounds(box, &bounds);
  // A null window is accepted. Growing left from the right edge 300 gives 300 - 80 = 220.
  ControlUtils::SizeControl(box, nullptr, false);
  EXPECT_TRUE(sameRect(Bounds(box), Rect{10, 220, 30, 300})) << "growing left keeps the right edge";

  // A static text is sized to its text data, not its title, from the left.
  ControlRef text = nullptr;
  CreateStaticTextControl(w.window, &bounds, five, nullptr, &text);
  SetControlTitleWithCFString(text, CFSTR("M"));
  ControlUtils::SizeControl(text, w.window, false);
  // 60 + 28 = 88, measured from the text data and not from the one-'M' title. Although growRight
  // is false, the left edge stays at 100.
  EXPECT_TRUE(sameRect(Bounds(text), Rect{10, 100, 30, 188})) << str(Bounds(text));
  // Size 11 measures in the small system font; the size counts with its flag only.
  ControlFontStyleRec style{};
  style.flags = kControlUseSizeMask;
  style.size = 11;
  SetControlFontStyle(text, &style);
  ControlUtils::SizeControl(text, w.window, true);
  // Five Ms at 10 pixels each: 50 + 28 = 78.
  EXPECT_EQ(Width(text), 78);
  style.flags = 0;
  SetControlFontStyle(text, &style);
  // The size field still holds 11, but with the flag cleared the system font is used again: 60 +
  // 28 = 88.
  ControlUtils::SizeControl(text, w.window, true);
  EXPECT_EQ(Width(text), 88);

  ControlRef edit = nullptr;
  CreateEditTextControl(w.window, &bounds, five, false, false, nullptr, &edit);
  ControlUtils::SizeControl(edit, w.window, true);
  EXPECT_TRUE(sameRect(Bounds(edit), bounds)) << "other kinds are left alone";
  // A null control is accepted and does nothing.
  ControlUtils::SizeControl(nullptr, w.window, true);
}

TEST_F(ControlUtilities, PopupsFollowTheirMenu) {
  ControlRef wide = control(FOUR_CHAR_CODE("Popb"), 1);
  ControlRef narrow = control(FOUR_CHAR_CODE("Popb"), 2);
  ASSERT_TRUE(wide && narrow);
  ControlUtils::SizeControl(wide, window_, true);
  EXPECT_TRUE(sameRect(Bounds(wide), Rect{100, 10, 120, 200})) << "240 + 28 + 24, at most 190";

  // 40 is exactly the menu's 12 pixels plus 28, so the pop-up counts as fitting and keeps its
  // width. Once the wider item is added it no longer fits, and the new width also takes the extra
  // 24.
  ControlUtils::SizeControl(narrow, window_, false);
  EXPECT_EQ(Width(narrow), 40) << "as wide as its menu (12 + 28): left alone";
  AppendMenuItemTextWithCFString(GetControlPopupMenuHandle(narrow), CFSTR("MMM"), 0, 0, nullptr);
  ControlUtils::SizeControl(narrow, window_, false);
  EXPECT_TRUE(sameRect(Bounds(narrow), Rect{100, 150, 120, 238})) << "36 + 28 + 24, left edge kept";
}

// UI_DialogWait::setFontInfo adds its flags to those already set, so the fore colour and size 18
// given at creation survive. ControlUtils::setControlFontInfo sets flags only for the arguments
// that are not negative and drops all the rest.
TEST(FontStyles, ControlUtilsReplacesTheFlagsAndTheDialogKeepsThem) {
  uitest::TestWindow w;
  ControlRef text = nullptr;
  const Rect bounds = {0, 0, 20, 100};
  ControlFontStyleRec initial{};
  initial.flags = kControlUseForeColorMask | kControlUseSizeMask;
  initial.size = 18;
  CreateStaticTextControl(w.window, &bounds, CFSTR("x"), &initial, &text);

  ControlFontStyleRec style{};
  // The size argument -1 is skipped, so only the font and face flags are added.
  ASSERT_EQ(UI_DialogWait::setFontInfo(text, 3, -1, 1), noErr);
  GetControlFontStyle(text, &style);
  EXPECT_EQ(style.flags, kControlUseForeColorMask | kControlUseSizeMask | kControlUseFontMask | kControlUseFaceMask);
  EXPECT_EQ(style.font, 3);
  EXPECT_EQ(style.size, 18);
  EXPECT_EQ(style.style, 1);

  // Font and style are -1 and skipped. teFlushDefault sets the justification flag with the value
  // 0.
  ASSERT_EQ(ControlUtils::setControlFontInfo(text, -1, 11, -1, teFlushDefault), noErr);
  GetControlFontStyle(text, &style);
  EXPECT_EQ(style.flags, kControlUseSizeMask | kControlUseJustMask);
  EXPECT_EQ(style.size, 11);
  EXPECT_EQ(style.just, 0);

  ASSERT_EQ(ControlUtils::setControlFontInfo(text, -1, -1, -1, -1), noErr);
  GetControlFontStyle(text, &style);
  EXPECT_EQ(style.flags, 0) << "all negative: the default style";

  // Both helpers give paramErr for a null control rather than touching it.
  EXPECT_EQ(ControlUtils::setControlFontInfo(nullptr, 0, 12, 0, 0), paramErr);
  EXPECT_EQ(UI_DialogWait::setFontInfo(nullptr, 0, 12, 0), paramErr);
}

TEST_F(ControlUtilities, TitlesGoWhereTheKindShowsThem) {
  uitest::TestWindow w;
  const Rect bounds = {0, 0, 20, 100};
  ControlRef text = nullptr, button = nullptr;
  CreateStaticTextControl(w.window, &bounds, CFSTR("old"), nullptr, &text);
  CreatePushButtonControl(w.window, &bounds, CFSTR("old"), &button);

  // For a static text the helper writes the text data, which is what the control shows, and leaves
  // the title empty.
  ControlUtils::SetControlTitle(text, CFSTR("Static"));
  ControlUtils::SetControlTitle(button, "Push \xe2\x80\xa6");
  EXPECT_EQ(headless::StateOf(text).text, "Static");
  EXPECT_EQ(headless::StateOf(text).title, "");
  EXPECT_EQ(headless::StateOf(button).title, "Push \xe2\x80\xa6");

  // Each null argument, text or control, returns without a change; the expectation below checks
  // that the earlier title survives all three calls.
  ControlUtils::SetControlTitle(button, static_cast<const char*>(nullptr));
  ControlUtils::SetControlTitle(button, static_cast<CFStringRef>(nullptr));
  ControlUtils::SetControlTitle(static_cast<ControlRef>(nullptr), "x");
  EXPECT_EQ(headless::StateOf(button).title, "Push \xe2\x80\xa6") << "null texts and controls change nothing";
  // A text that is not UTF-8 never leaves the old one: its bytes read as
  // Mac Roman.
  ControlUtils::SetControlTitle(button, "\xff not UTF-8");
  ControlUtils::SetControlTitle(text, "Bac 1 \x8epais");
  EXPECT_EQ(headless::StateOf(button).title, "\xcb\x87 not UTF-8");
  EXPECT_EQ(headless::StateOf(text).text, "Bac 1 \xc3\xa9pais");

  ControlRef group = control(FOUR_CHAR_CODE("Rgrp"), 1);
  ASSERT_NE(group, nullptr);
  // A mutable buffer, so it matches a parameter that takes a non-const char pointer.
  char second[] = "Second";
  // Radio buttons are counted from 1 within the group, so 2 is the second of its three buttons.
  ControlUtils::SetRadioButtonText(group, 2, second);
  ControlUtils::HideRadioButton(group, 3);
  // Indexes 4 and 0 fall outside the three buttons and change nothing; ShowRadioButton on a null
  // group is also a no-op.
  ControlUtils::SetRadioButtonText(group, 4, second);
  ControlUtils::HideRadioButton(group, 0);
  ControlUtils::ShowRadioButton(nullptr, 1);
  ControlRef buttons[3];
  // GetIndexedSubControl also counts from 1, hence i + 1.
  for (UInt16 i = 0; i < 3; ++i) GetIndexedSubControl(group, UInt16(i + 1), &buttons[i]);
  EXPECT_EQ(headless::StateOf(buttons[0]).title, "One");
  EXPECT_EQ(headless::StateOf(buttons[1]).title, "Second");
  EXPECT_FALSE(IsControlVisible(buttons[2]));
  ControlUtils::ShowRadioButton(group, 3);
  EXPECT_TRUE(IsControlVisible(buttons[2]));
}

// A title too long for its control is cut with an ellipsis to the room
// the control gives it: a check box's beside its mark (80 of its 100
// pixels), a push button's or static text's its width ('M' 12 pixels, the
// ellipsis 9). A pop-up keeps the whole title, as long as it is: it cuts
// it as it draws, to the room the value it shows leaves. Each control
// still gives its whole title beside the cut one, until a title is set
// anew.
TEST_F(ControlUtilities, TruncatedTitlesFitTheirRoomAndPopUpsKeepTheirsWhole) {
  // The three created controls are 100 pixels wide, {10, 100, 30, 200}. The pop-up comes from the
  // nib, so its room comes from the nib's bounds.
  uitest::TestWindow w;
  const Rect bounds = {10, 100, 30, 200};
  ControlRef box = nullptr, button = nullptr, text = nullptr;
  CreateCheckBoxControl(w.window, &bounds, CFSTR(""), 0, true, &box);
  CreatePushButtonControl(w.window, &bounds, CFSTR(""), &button);
  CreateStaticTextControl(w.window, &bounds, CFSTR(""), nullptr, &text);
  ControlRef popup = control(FOUR_CHAR_CODE("Popb"), 1);
  ASSERT_NE(popup, nullptr);
  const std::string ellipsis = "\u2026";
  const struct {
    const char* what;
    ControlRef control;
    // Check box room 80: five Ms and the ellipsis take 60 + 9 = 69, while six would take 81. Push
    // button and static text room 100: seven Ms take 84 + 9 = 93, while eight would take 105.
    std::string cut;  // what 20 Ms become
  } cases[] = {{"check box", box, Ms(5) + ellipsis},
               {"push button", button, Ms(7) + ellipsis},
               {"static text", text, Ms(7) + ellipsis},
               {"pop-up", popup, Ms(20)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto shown = [&] {
      const headless::ControlState state = headless::StateOf(c.control);
      // A static text shows its text data, not its title, so that is where the cut title is read.
      return c.control == text ? state.text : state.title;
    };
    // CopyWholeTitle returns a copy that CFOwned releases once Text has read it.
    auto whole = [&] { return Text(CFOwned<CFStringRef>(ControlUtils::CopyWholeTitle(c.control)).get()); };
    ControlUtils::SetControlTitleTruncated(c.control, Ms(20).c_str());
    EXPECT_EQ(shown(), c.cut);
    EXPECT_EQ(whole(), Ms(20)) << "kept beside the cut";
    ControlUtils::SetControlTitleTruncated(c.control, Ms(5).c_str());
    EXPECT_EQ(shown(), Ms(5)) << "a title that fits stays whole";
    EXPECT_EQ(whole(), Ms(5));
    // A title set since, by these or by other means, is the whole one.
    ControlUtils::SetControlTitleTruncated(c.control, Ms(20).c_str());
    ControlUtils::SetControlTitle(c.control, "Short");
    EXPECT_EQ(whole(), "Short");
    ControlUtils::SetControlTitleTruncated(c.control, Ms(20).c_str());
    CFStringRef other = CFSTR("Other");
    // Writes the static text's data directly, bypassing the helpers, to show that CopyWholeTitle
    // still gives the text set last.
    if (c.control == text)
      SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof other, &other);
    else
      SetControlTitleWithCFString(c.control, other);
    EXPECT_EQ(whole(), "Other");
  }
  // A null control gives no title rather than failing.
  EXPECT_EQ(ControlUtils::CopyWholeTitle(nullptr), nullptr);
}

// A pop-up control of the option model with items of these display names.
PPDXPopupControl* modelPopup(std::initializer_list<const char*> names) {
  // Keywords are numbered K1, K2 and so on in item order. The caller owns the control returned by
  // new; the tests hold it in a unique_ptr.
  PointerList flags, items;
  int n = 0;
  for (const char* name : names) {
    const std::string keyword = "K" + std::to_string(++n);
    items.PushBack(ppdtest::Item(keyword.c_str(), name, ""));
  }
  return new PPDXPopupControl("*QWTest", "Test", flags, true, false, items, nullptr);
}

TEST(Menus, SetupFromAModelPopupRewritesAndAppends) {
  std::unique_ptr<PPDXPopupControl> popup(modelPopup({"Letter", "A4", "Légal"}));
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
  for (const char* old : {"a", "b", "c", "d", "e"})
    AppendMenuItemTextWithCFString(menu, CFStringMakeConstantString(old), 0, 0, nullptr);

  // The three existing items are rewritten in place and the last two are left as they were, so the
  // menu still has five items.
  EXPECT_EQ(SetupMenuFromPPDControl(*popup, menu), 4) << "the item count + 1";
  ASSERT_EQ(CountMenuItems(menu), 5);
  EXPECT_EQ(menuItem(menu, 1), "Letter");
  EXPECT_EQ(menuItem(menu, 3), "Légal");
  EXPECT_EQ(menuItem(menu, 4), "d") << "items past the control's count are kept";
  EXPECT_EQ(menuItem(menu, 5), "e");

  // resetMenu empties the menu; on a null menu, further down, it does nothing.
  resetMenu(menu);
  EXPECT_EQ(CountMenuItems(menu), 0);
  AppendMenuItemTextWithCFString(menu, CFSTR("x"), 0, 0, nullptr);
  EXPECT_EQ(SetupMenuFromPPDControl(*popup, menu), 4);
  // One item plus three names would make four if nothing were overwritten; the count of three
  // shows the existing item was rewritten and the other two names were added after it.
  ASSERT_EQ(CountMenuItems(menu), 3) << "appended after the menu's own items";
  EXPECT_EQ(menuItem(menu, 2), "A4");
  resetMenu(nullptr);
  DisposeMenu(menu);
}

TEST(Menus, SetupStopsAtANameless) {
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
  // An empty name and a missing name both stop the setup, and the function returns 0 in each case.
  for (const char* missing : {"", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(missing ? "empty name" : "no name");
    // Cleared on every pass so each pass starts from an empty menu; only "First" is written before
    // the stop.
    resetMenu(menu);
    std::unique_ptr<PPDXPopupControl> popup(modelPopup({"First", missing, "Third"}));
    EXPECT_EQ(SetupMenuFromPPDControl(*popup, menu), 0);
    ASSERT_EQ(CountMenuItems(menu), 1) << "the items written so far stay";
    EXPECT_EQ(menuItem(menu, 1), "First");
  }
  std::unique_ptr<PPDXPopupControl> empty(modelPopup({}));
  // With no items the result is 0 + 1.
  EXPECT_EQ(SetupMenuFromPPDControl(*empty, menu), 1);
  DisposeMenu(menu);
}

// The 30-pixel-high bounds leave the pair in the top 16-pixel row: the caption takes 10 to 194,
// and the arrows take the last 15 pixels, 195 to 210, after a one-pixel gap.
TEST(ChasingArrows, CaptionOnTheLeftArrowsOnTheRightOfTheTopRow) {
  uitest::TestWindow w;
  const Rect bounds = {100, 10, 130, 210};
  // The third argument false leaves both controls hidden until show() is called, as the checks
  // below expect.
  UI_ChasingArrows arrows(w.window, bounds, false, w.pane, true, CFSTR("Connecting"));
  ASSERT_NE(arrows.caption(), nullptr);
  ASSERT_NE(arrows.arrows(), nullptr);
  EXPECT_TRUE(sameRect(Bounds(arrows.caption()), Rect{100, 10, 116, 194})) << str(Bounds(arrows.caption()));
  EXPECT_TRUE(sameRect(Bounds(arrows.arrows()), Rect{100, 195, 116, 210})) << str(Bounds(arrows.arrows()));
  auto caption = headless::StateOf(arrows.caption());
  EXPECT_EQ(caption.text, "Connecting");
  EXPECT_EQ(caption.fontStyle.size, 10);
  EXPECT_TRUE(caption.fontStyle.flags & kControlUseSizeMask);
  EXPECT_EQ(caption.parent, w.pane);
  EXPECT_EQ(headless::StateOf(arrows.arrows()).parent, w.pane);
  EXPECT_FALSE(IsControlVisible(arrows.caption()));
  EXPECT_FALSE(IsControlVisible(arrows.arrows()));

  arrows.show();
  EXPECT_TRUE(IsControlVisible(arrows.caption()) && IsControlVisible(arrows.arrows()));
  arrows.setCaption(CFSTR("Reading"), true);
  EXPECT_EQ(headless::StateOf(arrows.caption()).text, "Reading");
  // A null caption empties the text rather than keeping the old one.
  arrows.setCaption(nullptr, false);
  EXPECT_EQ(headless::StateOf(arrows.caption()).text, "");
  arrows.hide();
  EXPECT_FALSE(IsControlVisible(arrows.caption()) || IsControlVisible(arrows.arrows()));
}

TEST(ChasingArrows, WithoutCaptionTheArrowsTakeTheRow) {
  uitest::TestWindow w;
  const size_t before = headless::Controls(w.window).size();
  {
    // Without a caption the arrows take the full width, 20 to 120, of the 16-pixel top row.
    UI_ChasingArrows arrows(w.window, Rect{50, 20, 70, 120}, true, w.pane, false, nullptr);
    EXPECT_EQ(arrows.caption(), nullptr);
    ASSERT_NE(arrows.arrows(), nullptr);
    EXPECT_TRUE(sameRect(Bounds(arrows.arrows()), Rect{50, 20, 66, 120}));
    EXPECT_TRUE(IsControlVisible(arrows.arrows()));
    // Ignored, since there is no caption control to write to.
    arrows.setCaption(CFSTR("ignored"), true);
  }
  // The block's end destroys the arrows, and the window's control count falls back to what it was
  // before.
  EXPECT_EQ(headless::Controls(w.window).size(), before) << "the controls go with the arrows";
}

TEST(ChasingArrows, TooLowBuildsNothing) {
  uitest::TestWindow w;
  const size_t before = headless::Controls(w.window).size();
  // The bounds are only 10 pixels high, less than the 16-pixel row, so neither control is built.
  // All three calls below must then be no-ops.
  UI_ChasingArrows arrows(w.window, Rect{50, 20, 60, 120}, true, w.pane, true, CFSTR("x"));
  EXPECT_EQ(arrows.caption(), nullptr);
  EXPECT_EQ(arrows.arrows(), nullptr);
  arrows.show();
  arrows.hide();
  arrows.setCaption(CFSTR("y"), true);
  EXPECT_EQ(headless::Controls(w.window).size(), before);
}

TEST(ChasingArrows, StayHiddenWhenTheContainerCannotHoldThem) {
  uitest::TestWindow w;
  ControlRef placeholder = nullptr;  // a chasing-arrows control embeds nothing
  const Rect bounds = {10, 10, 26, 200};
  ASSERT_EQ(CreateChasingArrowsControl(w.window, &bounds, &placeholder), noErr);
  // The chasing-arrows control is passed as the container. The caption is still created, with
  // empty text because the caption argument is nullptr, and both controls stay hidden.
  UI_ChasingArrows arrows(w.window, bounds, false, placeholder, true, nullptr);
  ASSERT_NE(arrows.caption(), nullptr);
  EXPECT_EQ(headless::StateOf(arrows.caption()).text, "");
  EXPECT_FALSE(IsControlVisible(arrows.caption()));
  EXPECT_FALSE(IsControlVisible(arrows.arrows()));
}

}  // namespace
