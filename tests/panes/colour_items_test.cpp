// The colour items over pop-up and boolean controls: values, texts, walks
// over the options, the summary forms and the size protocol of their
// PostScript.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "colour_test_util.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"

namespace {

using namespace colour_test;

// Mixed-case on/off keywords on *QWPureBlack and *QWSpotColors serve the case test. *QWPaperSim
// has an option with an empty translation, and *QWImageSmooth is the one boolean control.
class ColourItems : public ::testing::Test {
 protected:
  void SetUp() override {
    model = models.Parse(ColourPPD(
        PopupDecl(
            "*QWRGBOverride", "RGB Source",
            {{"NONE", "None", ""}, {"SRGB", "sRGB", "/QWRGB (sRGB) def"}, {"ADOBE", "Adobe RGB", "/QWRGB (A) def"}},
            "SRGB") +
        PopupDecl("*QWPureBlack", "Pure Black", {{"off", "Off", "/PB false def"}, {"ON", "On", "/PB true def"}}, "ON") +
        PopupDecl("*QWSpotColors", "Spot", {{"FALSE", "No", ""}, {"True", "Yes", ""}, {"On", "On", ""}}, "On") +
        PopupDecl("*QWPaperSim", "Paper", {{"Plain", "", "/P def"}}, "Plain") +
        BooleanDecl("*QWImageSmooth", "Smoothing", false, "/Smooth true def", "/Smooth false def")));
    ASSERT_TRUE(model->IsValidPPD());
  }
  PPDXControl* Control(const char* keyword) {
    // The lookup is by keyword, with type starting at kCntlNone.
    CNTL_TYPE type = kCntlNone;
    return model->GetControls()->Find(keyword, type, true);
  }

  Models models;
  Document model;
};

// Values are 1-based positions: SRGB is the second option, so 2, and 0 means nothing selected.
// Keyword lookup is case sensitive ("adobe" gives 0), and names at 0 or past the 3 options are
// null.
TEST_F(ColourItems, APopUpItemAnswersForItsSelection) {
  PigmoraPPDItem item(Control("*QWRGBOverride"));
  ASSERT_NE(item.getPPDXControl(), nullptr);
  EXPECT_EQ(item.itemCount(), 3);
  EXPECT_EQ(item.getValue(), 2u);
  EXPECT_EQ(item.getDefaultValue(), 2u);
  EXPECT_STREQ(item.getFeatureKeyword(), "*QWRGBOverride");
  EXPECT_STREQ(item.getFeatureDisplayName(), "RGB Source");
  EXPECT_STREQ(item.getValueKeyword(), "SRGB");
  EXPECT_EQ(item.getValueByKeyword("ADOBE"), 3u);
  EXPECT_EQ(item.getValueByKeyword("adobe"), 0u);
  EXPECT_EQ(item.getValueByKeyword(nullptr), 0u);
  EXPECT_EQ(item.getNthItemName(0), nullptr);
  EXPECT_STREQ(item.getNthItemName(3), "Adobe RGB");
  EXPECT_EQ(item.getNthItemName(4), nullptr);
  EXPECT_STREQ(item.getNthKeyword(1), "NONE");
  EXPECT_EQ(item.getNthKeyword(4), nullptr);
  // The name is copied into the buffer, and the buffer is what comes back.
  char name[64] = "untouched";
  EXPECT_STREQ(item.getValueItemName(name, sizeof name), "sRGB");
  EXPECT_STREQ(name, "sRGB");

  item.setValue(3);
  EXPECT_EQ(item.getValue(), 3u);
  EXPECT_STREQ(item.getValueKeyword(), "ADOBE");
  EXPECT_EQ(PostScriptOf(item), "%%BeginFeature: *QWRGBOverride ADOBE\n/QWRGB (A) def\n%%EndFeature\n");

  // The CF strings handed out are wrapped in Owned to release them.
  Owned<CFStringRef> keyword(item.getValueKeywordCFString());
  EXPECT_EQ(utf8(keyword), "ADOBE");
  CFStringRef display = nullptr;
  ASSERT_TRUE(item.getFeatureDisplayName(display));
  Owned<CFStringRef> owned(display);
  EXPECT_EQ(utf8(display), "RGB Source");
}

// With a size of 4, at most 3 characters and a terminator are copied ("NONE" becomes "NON"), while
// the full keyword is returned. Null buffers with size 0 still step the walk, and the end returns
// null without touching the buffers.
TEST_F(ColourItems, KeywordWalksCopyIntoBuffersCutToTheirSize) {
  PigmoraPPDItem item(Control("*QWRGBOverride"));
  char keyword[4], name[4];
  EXPECT_STREQ(item.getFirstKeyword(keyword, name, sizeof keyword), "NONE");
  EXPECT_STREQ(keyword, "NON");
  EXPECT_STREQ(name, "Non");
  EXPECT_STREQ(item.getNextKeyword(keyword, name, sizeof keyword), "SRGB");
  EXPECT_STREQ(name, "sRG");
  EXPECT_STREQ(item.getNextKeyword(nullptr, nullptr, 0), "ADOBE");
  EXPECT_EQ(item.getNextKeyword(keyword, name, sizeof keyword), nullptr);
  EXPECT_STREQ(keyword, "SRG") << "the end leaves the buffers alone";
}

// An empty translation falls back to the option's keyword.
TEST_F(ColourItems, AnOptionWithoutTranslationShowsItsKeyword) {
  PigmoraPPDItem item(Control("*QWPaperSim"));
  EXPECT_STREQ(item.getFirstItem(), "Plain");
  EXPECT_STREQ(item.getNthItemName(1), "Plain");
}

TEST_F(ColourItems, NothingSelectedGivesNoLineAndNoPostScript) {
  PigmoraPPDItem item(Control("*QWRGBOverride"));
  // 0, 4 (one past the 3 options) and 0x80000000 all leave nothing selected. setValue(2) first
  // makes each case start from a selection.
  for (uint32_t value : {0u, 4u, 0x80000000u}) {
    item.setValue(2);
    item.setValue(value);
    EXPECT_EQ(item.getValue(), 0u) << value;
    EXPECT_EQ(item.getValueKeyword(), nullptr);
    EXPECT_EQ(item.getValueItemName(nullptr, 0), nullptr);
    char name[32] = "", text[32] = "untouched";
    bool enabled = false;
    EXPECT_FALSE(item.getFeatureSummaryInfo(name, text, sizeof name, enabled));
    EXPECT_STREQ(text, "untouched");
    EXPECT_FALSE(enabled);
    CFStringRef title = nullptr, shown = nullptr;
    EXPECT_FALSE(item.getFeatureSummaryInfo(title, shown, enabled));
    Owned<CFStringRef> ownedTitle(title);
    EXPECT_EQ(shown, nullptr);
    // The control still has its earlier option as the current one; the item
    // sends nothing rather than an option nobody sees selected.
    EXPECT_EQ(item.getFeaturePostScript(nullptr, 0), 0);
  }
}

// setFeatureDisabled only clears the enabled flag; name and value still come back. A null name
// buffer makes the C-string form fail.
TEST_F(ColourItems, TheSummaryFormsCarryNameValueAndEnabledFlag) {
  PigmoraPPDItem item(Control("*QWRGBOverride"));
  char name[32], value[32];
  bool enabled = false;
  ASSERT_TRUE(item.getFeatureSummaryInfo(name, value, sizeof name, enabled));
  EXPECT_STREQ(name, "RGB Source");
  EXPECT_STREQ(value, "sRGB");
  EXPECT_TRUE(enabled);
  item.setFeatureDisabled();
  CFStringRef title = nullptr, shown = nullptr;
  ASSERT_TRUE(item.getFeatureSummaryInfo(title, shown, enabled));
  Owned<CFStringRef> t(title), s(shown);
  EXPECT_EQ(utf8(title), "RGB Source");
  EXPECT_EQ(utf8(shown), "sRGB");
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(item.getFeatureSummaryInfo(nullptr, value, sizeof value, enabled));
}

// A boolean has no list of options: value 0 or 1, texts "Off" and "On" at 0 and 1, and getNextItem
// stays at "On". Its one keyword is the feature keyword, found as value 1, and its PostScript
// option reads False or True.
TEST_F(ColourItems, ABooleanItemHasTwoTextsAndOneKeyword) {
  PigmoraBooleanItem item(Control("*QWImageSmooth"));
  ASSERT_NE(item.getPPDXControl(), nullptr);
  EXPECT_EQ(item.itemCount(), 0);
  EXPECT_EQ(item.getValue(), 0u);
  EXPECT_EQ(item.getDefaultValue(), 0u);
  EXPECT_STREQ(item.getValueItemName(nullptr, 0), "Off");
  EXPECT_EQ(item.getValueKeyword(), nullptr);
  EXPECT_STREQ(item.getFirstItem(), "Off");
  EXPECT_STREQ(item.getNextItem(), "On");
  EXPECT_STREQ(item.getNextItem(), "On");
  EXPECT_STREQ(item.getNthItemName(0), "Off");
  EXPECT_STREQ(item.getNthItemName(1), "On");
  EXPECT_EQ(item.getNthItemName(2), nullptr);
  EXPECT_EQ(item.getValueByKeyword("*QWImageSmooth"), 1u);
  EXPECT_EQ(PostScriptOf(item), "%%BeginFeature: *QWImageSmooth False\n/Smooth false def\n%%EndFeature\n");

  // Any value tried here other than 0 reads back as 1; 7 is the case shown.
  item.setValue(7);
  EXPECT_EQ(item.getValue(), 1u);
  EXPECT_STREQ(item.getValueKeyword(), "*QWImageSmooth");
  EXPECT_STREQ(item.getValueItemName(nullptr, 0), "On");
  char keyword[32] = "", name[32] = "untouched";
  EXPECT_STREQ(item.getFirstKeyword(keyword, name, sizeof keyword), "*QWImageSmooth");
  EXPECT_STREQ(keyword, "*QWImageSmooth");
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(item.getNextKeyword(keyword, name, sizeof keyword), nullptr);
  EXPECT_EQ(PostScriptOf(item), "%%BeginFeature: *QWImageSmooth True\n/Smooth true def\n%%EndFeature\n");
}

// A pop-up item over a boolean control, a boolean item over a pop-up and an item over null all act
// as if they held no control. The last check confirms that *QWImageSmooth really is boolean.
TEST_F(ColourItems, AnItemOnTheWrongKindOfControlHoldsNone) {
  PigmoraPPDItem popup(Control("*QWImageSmooth"));
  PigmoraBooleanItem boolean(Control("*QWRGBOverride"));
  PigmoraPPDItem none(nullptr);
  for (PigmoraItem* item :
       {static_cast<PigmoraItem*>(&popup), static_cast<PigmoraItem*>(&boolean), static_cast<PigmoraItem*>(&none)}) {
    EXPECT_EQ(item->getPPDXControl(), nullptr);
    item->setValue(1);
    EXPECT_EQ(item->getValue(), 0u);
    EXPECT_EQ(item->getDefaultValue(), 0u);
    EXPECT_EQ(item->getFeatureDisplayName(), nullptr);
    EXPECT_EQ(item->getFeatureKeyword(), nullptr);
    EXPECT_EQ(item->getFirstItem(), nullptr);
    EXPECT_EQ(item->getFirstKeyword(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(item->getFeaturePostScript(nullptr, 0), 0);
    CFStringRef name = nullptr;
    EXPECT_FALSE(item->getFeatureDisplayName(name));
    EXPECT_EQ(name, nullptr);
  }
  EXPECT_EQ(Control("*QWImageSmooth")->Type(), kCntlBoolean);
}

TEST_F(ColourItems, PostScriptFollowsTheSizeProtocol) {
  PigmoraPPDItem item(Control("*QWRGBOverride"));
  const std::string expected = "%%BeginFeature: *QWRGBOverride SRGB\n/QWRGB (sRGB) def\n%%EndFeature\n";
  const int32_t n = int32_t(expected.size());
  // Without a buffer, the answer is always -n, a size query.
  EXPECT_EQ(item.getFeaturePostScript(nullptr, 0), -n);
  EXPECT_EQ(item.getFeaturePostScript(nullptr, 500), -n) << "no buffer is a size query whatever the size";
  struct Case {
    int32_t size;
    int32_t result;
    bool written;
  } cases[] = {{n - 1, n, false}, {n, n, true}, {n + 5, n, true}, {0, n, false}};
  for (const Case& c : cases) {
    std::string buffer(size_t(n) + 8, '#');
    EXPECT_EQ(item.getFeaturePostScript(reinterpret_cast<unsigned char*>(buffer.data()), c.size), c.result) << c.size;
    EXPECT_EQ(buffer, c.written ? expected + std::string(8, '#') : std::string(size_t(n) + 8, '#')) << c.size;
  }
}

// Matching ignores case. For "on", "On" at position 3 wins over "True" at 2, and "FALSE" at 1 is
// "off". The RGB source has neither, so both give 0.
TEST_F(ColourItems, OnAndOffOptionsAreFoundWhateverTheirCase) {
  PigmoraPPDItem black(Control("*QWPureBlack"));  // "off", "ON"
  EXPECT_EQ(black.getOnOffValue(true), 2u);
  EXPECT_EQ(black.getOnOffValue(false), 1u);
  PigmoraPPDItem spot(Control("*QWSpotColors"));  // "FALSE", "True", "On"
  EXPECT_EQ(spot.getOnOffValue(true), 3u) << "\"On\" comes before \"True\"";
  EXPECT_EQ(spot.getOnOffValue(false), 1u);
  PigmoraPPDItem source(Control("*QWRGBOverride"));
  EXPECT_EQ(source.getOnOffValue(true), 0u);
  EXPECT_EQ(source.getOnOffValue(false), 0u);
}

}  // namespace
