// The job-notes pane's control wrappers: VEKControl, the message box, the
// data-browser base, the edit fields with their masking, and MyClipRect.
#include <gtest/gtest.h>

#include "UI_DataBrowser.h"
#include "UI_MessageBox.h"
#include "jobnotes_test_util.h"
#include "platform/system/memory.h"

namespace {

using namespace jobnotes_test;

// Ten bullets whatever the text's length: the six-character and eight-character texts below both
// show this same string while inactive.
const std::string kTenBullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// Lets a test drive VEKControl over any ControlRef, including null, by setting the base's mControl
// directly.
class Wrapped : public VEKControl {
 public:
  explicit Wrapped(ControlRef control) { mControl = control; }
};

TEST(VEKControl, DefaultValueStaysWithinTheRangeAndNoControlIsHarmless) {
  TestWindow window;
  Wrapped box(checkBox(window, rect(10, 10, 30, 100), "Box"));
  box.SetMax(10);
  box.SetMin(2);
  box.SetDefaultValue(5);
  EXPECT_EQ(box.GetDefaultValue(), 5);
  // 1 lies below the minimum 2 and 11 above the maximum 10, so both are refused and the default
  // stays 5.
  for (short outside : {short(1), short(11)}) {
    box.SetDefaultValue(outside);
    EXPECT_EQ(box.GetDefaultValue(), 5);
  }
  box.Disable();
  EXPECT_FALSE(box.IsEnabled());
  box.Enable();
  EXPECT_TRUE(box.IsEnabled());
  box.SetBounds(rect(40, 20, 60, 120));
  EXPECT_TRUE(SameRect(box.GetBounds(), rect(40, 20, 60, 120)));
  // Moving the top-left to (50, 30) keeps the size, 20 high and 100 wide, so the bounds become
  // 50..70 by 30..130.
  box.Move(Point{50, 30}, false);
  EXPECT_TRUE(SameRect(box.GetBounds(), rect(50, 30, 70, 130)));
  EXPECT_EQ(box.Track(Point{5, 5}), 0);    // outside
  EXPECT_NE(box.Track(Point{60, 40}), 0);  // inside

  // With no control, setters do nothing and getters report zero, false and an empty rect.
  Wrapped none(nullptr);
  none.SetValue(3);
  none.SetDefaultValue(0);
  none.Show(true);
  EXPECT_EQ(none.GetValue(), 0);
  EXPECT_FALSE(none.IsVisible() || none.IsEnabled());
  EXPECT_TRUE(SameRect(none.GetBounds(), rect(0, 0, 0, 0)));
}

TEST(MessageBox, KeepsTextsShorterThanItsBufferAndFramesItself) {
  TestWindow window(300, 200);
  UI_MessageBox box(window, kMessageBoxPlain, rect(20, 10, 80, 290), 512, systemFont, 12);
  ASSERT_TRUE(box.IsValid());
  // The buffer holds 512 bytes, so the 511-byte text fits and the 512-byte one is refused, leaving
  // the earlier text in place.
  const std::string fits(511, 'a'), tooLong(512, 'b');
  box.post(fits.c_str());
  box.post(tooLong.c_str());
  EXPECT_EQ(box.Text(), fits);

  // Cleared so that only the drawing from the next post is inspected.
  headless::ClearDisplayList(window);
  box.post("Short");
  bool framed = false, written = false;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    // The frame is drawn on the box's own bounds, and the text lands at least 7 pixels inside its
    // top and left edges.
    framed |= item.op == headless::DisplayOp::FrameRect && SameRect(item.rect, rect(20, 10, 80, 290)) &&
              item.color.red == 0x9038;
    written |= item.op == headless::DisplayOp::Text && item.text == "Short" && item.rect.top >= 27 &&
               item.rect.left >= 17;
  }
  EXPECT_TRUE(framed && written);
}

TEST(MessageBox, WithoutItsBufferItHasNoPlacard) {
  TestWindow window(300, 200);
  // Failing the next handle allocation denies the box its text buffer; the count goes back to 0
  // right after so later allocations succeed.
  PlatformFailNextHandleAllocations(1);
  UI_MessageBox box(window, kMessageBoxEtched, rect(20, 10, 80, 290), 512, systemFont, 12);
  PlatformFailNextHandleAllocations(0);
  EXPECT_FALSE(box.IsValid());
  EXPECT_EQ(box.GetStatus(), memFullErr);
  EXPECT_EQ(box.Control(), nullptr);
  box.post("nothing happens");
  EXPECT_STREQ(box.Text(), "");
}

// A browser that counts what the base's callback asks of it.
class CountingBrowser : public UI_DataBrowser {
 public:
  // handles decides whether DataBrowserHandler claims a property; editableAsked counts the
  // fallbacks to ItemIsEditable.
  bool handles = false;
  int editableAsked = 0;
  void SetToDefaults() override {}
  OSStatus DefineDataBrowserCols() override { return noErr; }
  OSStatus InitializedDataBrowserRows() override { return noErr; }
  OSStatus InitializeOurBrowserCallbacks(DataBrowserCallbacks*) override { return noErr; }
  OSStatus InitializeBrowserSettings() override {
    // Stores the base-class pointer as the control's reference so that the static
    // TextDataCallback, given only the control, reaches this object.
    SetControlReference(mBrowser, static_cast<UI_DataBrowser*>(this));
    return noErr;
  }
  bool ItemIsEditable(void*, DataBrowserItemID, DataBrowserPropertyID) override {
    ++editableAsked;
    return true;
  }
  OSStatus DataBrowserHandler(DataBrowserPropertyID, DataBrowserItemID, void*, bool, bool& handled) override {
    handled = handles;
    return handles ? OSStatus(42) : OSStatus(noErr);
  }
};

TEST(DataBrowserBase, HandledPropertiesSkipTheDefaults) {
  TestWindow window(300, 200);
  CountingBrowser browser;
  Rect bounds = rect(10, 10, 100, 200);
  ASSERT_EQ(browser.InitializeDataBrowser(window, nullptr, bounds, true, false), noErr);
  // A second initialisation still reports noErr and does not set the browser up again.
  EXPECT_EQ(browser.InitializeDataBrowser(window, nullptr, bounds, true, false), noErr);  // once only
  browser.handles = true;
  // When the handler claims the property, its status 42 is returned and ItemIsEditable is never
  // asked.
  EXPECT_EQ(UI_DataBrowser::TextDataCallback(browser.BrowserControl(), 1, kDataBrowserItemIsEditableProperty,
                                             nullptr, false),
            42);
  EXPECT_EQ(browser.editableAsked, 0);
  browser.handles = false;
  // Unclaimed, the callback falls back to ItemIsEditable, counted once.
  UI_DataBrowser::TextDataCallback(browser.BrowserControl(), 1, kDataBrowserItemIsEditableProperty, nullptr, false);
  EXPECT_EQ(browser.editableAsked, 1);
}

TEST(EditControl, MaskedFieldShowsTenBulletsWhenInactiveAndKeepsItsText) {
  TestWindow window(300, 200);
  ControlRef pane = userPane(window, rect(0, 0, 200, 300));
  UI_EditControl field(window, pane, nullptr);
  Rect cell = rect(10, 10, 45, 250);
  Owned<CFStringRef> text(makeString("abcdef"));
  ASSERT_EQ(field.Initialize(&cell, text, true, true, true), noErr);
  // Initialising a field that already exists returns 1 instead of noErr.
  EXPECT_EQ(field.Initialize(&cell, text, true, true, true), 1);
  EXPECT_EQ(field.Height(), 16);
  Rect bounds;
  GetControlBounds(field.Field(), &bounds);
  // The 19-pixel-high field is centred in the 35-pixel cell (midpoint 27.5) and ends 16 pixels
  // short of the cell's right edge.
  EXPECT_TRUE(SameRect(bounds, rect(18, 10, 37, 234)));

  // Inactive, the password tag shows the bullets while the stored text and both counts still give
  // the six real characters.
  field.Activate(false);
  EXPECT_EQ(textOf(field.Field(), kControlEditTextPasswordTag), kTenBullets);
  EXPECT_EQ(TextOf(field), "abcdef");
  EXPECT_EQ(field.getTextLen(), 6u);
  EXPECT_EQ(field.getGlyphCount(), 6u);

  field.Activate(true);
  EXPECT_EQ(textOf(field.Field(), kControlEditTextPasswordTag), "abcdef");
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, field.Field());
  // Typing goes to the focused field and is appended to its text.
  headless::TypeText(window, "gh");
  field.Activate(false);
  EXPECT_EQ(textOf(field.Field(), kControlEditTextPasswordTag), kTenBullets);
  EXPECT_EQ(TextOf(field), "abcdefgh");

  // An empty masked field shows nothing at all.
  field.setText("");
  EXPECT_EQ(textOf(field.Field(), kControlEditTextPasswordTag), "");
  EXPECT_EQ(field.getTextLen(), 0u);
}

TEST(EditControl, DisabledFieldCannotBecomeActiveAndArgumentsAreChecked) {
  TestWindow window(300, 200);
  UI_EditControl field(window, nullptr, nullptr);
  // Before Initialize there is no field, so font calls are refused with paramErr.
  EXPECT_EQ(field.setFontInfo(0, 12, 0), paramErr);  // no field yet
  FontInfo info;
  EXPECT_EQ(field.getFontInfo(&info), paramErr);
  Rect cell = rect(10, 10, 45, 250);
  ASSERT_EQ(field.Initialize(&cell, nullptr, true, false, false), noErr);
  // Initialised with these flags the field stays inactive even when asked to activate.
  field.Activate(true);
  EXPECT_FALSE(field.IsActive());
  EXPECT_EQ(field.setFieldText(nullptr, kControlEditTextTextTag), paramErr);
  EXPECT_EQ(field.getFieldText(nullptr, 10, kControlEditTextTextTag), paramErr);
  field.setText("plain");
  char small[4];
  // A four-byte buffer gets three characters and the terminator.
  EXPECT_EQ(field.getText(small, sizeof small), 3u);  // cut to fit
  EXPECT_STREQ(small, "pla");
  EXPECT_EQ(field.setFontInfo(-1, 26, -1), noErr);
  EXPECT_EQ(field.Height(), 32);  // ascent 24 + descent 8
}

// Reads the current port's clip into a temporary region, takes its bounds and frees the region.
Rect CurrentClip() {
  RgnHandle clip = NewRgn();
  GetClip(clip);
  Rect r;
  GetRegionBounds(clip, &r);
  DisposeRgn(clip);
  return r;
}

TEST(ClipRect, RestoresTheClipItFound) {
  TestWindow window(300, 200);
  SetPortWindowPort(window);
  const Rect whole = rect(0, 0, 100, 100);
  ClipRect(&whole);
  {
    MyClipRect clip(rect(10, 10, 20, 20));
    EXPECT_TRUE(SameRect(CurrentClip(), rect(10, 10, 20, 20)));
  }
  EXPECT_TRUE(SameRect(CurrentClip(), whole));
}

}  // namespace
