// Server-fed colour items: their feature keyword, the dynamic-option
// PostScript of the special keywords and its escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/ppd_model_util.h"
#include "PigmoraBIDIItem.h"
#include "colour_test_util.h"
#include "ppd/PPDXControls.h"
#include "ppd/VEKPPD.h"

namespace {

using namespace colour_test;

// Fills a '#'-prefilled buffer sized four bytes per input byte plus one, which is room for every
// byte becoming a three-digit octal escape plus the terminator. The '#' fill makes a missing
// terminator show at out[n]. A negative length converts the whole text, and a given length
// converts only that prefix: "abcdef" with 3 gives "abc".
std::string Escaped(const std::string& text, int length = -1) {
  std::string out(text.size() * 4 + 1, '#');
  const int n = convertStringToPSString(out.data(), text.c_str(), length < 0 ? int(text.size()) : length);
  EXPECT_EQ(out[size_t(n)], '\0') << "terminated";
  return out.substr(0, size_t(n));
}

// Parentheses and backslash get a backslash in front. Newline, return, bytes below 0x20 and 0x7F
// become three-digit octal escapes, and bytes from 0x80 up pass through unchanged. A null source
// writes an empty string and returns 0, and a null destination returns 0.
TEST(ColourBidi, StringLiteralEscapes) {
  EXPECT_EQ(Escaped("sRGB IEC61966-2.1"), "sRGB IEC61966-2.1");
  EXPECT_EQ(Escaped("a(b)c\\d"), "a\\(b\\)c\\\\d");
  EXPECT_EQ(Escaped("\n"), "\\012");
  EXPECT_EQ(Escaped("\r"), "\\015");
  EXPECT_EQ(Escaped(std::string("\x01\x1F\x7F", 3)), "\\001\\037\\177");
  EXPECT_EQ(Escaped("Gr\xC3\xBCn"), "Gr\xC3\xBCn") << "text bytes stay as they are";
  EXPECT_EQ(Escaped("abcdef", 3), "abc");
  char out[8] = "xxxxxxx";
  EXPECT_EQ(convertStringToPSString(out, nullptr, 5), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(convertStringToPSString(nullptr, "abc", 3), 0);
}

// The match is case-sensitive on a trailing "Bidi" and needs text before it, so "Bidi" alone,
// "BIDI" and null all fail.
TEST(ColourBidi, OnlyALongerKeywordEndingInBidiIsServerFed) {
  EXPECT_TRUE(isBidiKeyword("*QWRGBOverrideBidi"));
  EXPECT_FALSE(isBidiKeyword("Bidi"));
  EXPECT_FALSE(isBidiKeyword("*QWRGBOverride"));
  EXPECT_FALSE(isBidiKeyword("*QWRGBOverrideBIDI"));
  EXPECT_FALSE(isBidiKeyword(nullptr));
}

// The model has two server-fed pop-ups. RGB Source's options carry no PostScript of their own,
// while the black pop-up's "On" option does.
class ColourBidiItems : public ::testing::Test {
 protected:
  void SetUp() override {
    model = models.Parse(
        ColourPPD(PopupDecl("*QWRGBOverrideBidi", "RGB Source",
                            {{"NONE", "None", ""}, {"sRGB", "sRGB", ""}, {"AdobeRGB", "Adobe RGB", ""}}, "sRGB") +
                  PopupDecl("*QWPureBlackBidi", "Black", {{"On", "On", "/PB true def"}, {"Off", "Off", ""}}, "On")));
    ASSERT_TRUE(model->IsValidPPD());
  }
  // Looks up one of the model's controls by its PPD keyword, including the "Bidi" suffix.
  PPDXControl* Control(const char* keyword) {
    CNTL_TYPE type = kCntlNone;
    return model->GetControls()->Find(keyword, type, true);
  }
  // A server-fed "*QWOutProfileBidi" whose one option is value.
  PPDXControl* ServerPopup(const std::string& value) {
    PointerList items;
    items.PushBack(ppdtest::Item(value.c_str(), "Profile", "", true));
    // The value is also passed as the default, so the item starts with that one option selected.
    return model->PPDCreatePopupMenu("TVPigmora", "*QWOutProfileBidi", "Output", items, new CString(value.c_str()));
  }
  Models models;
  Document model;
};

// The feature keyword is the control's keyword with the trailing "Bidi" dropped. Of the two
// controls, only the RGB override counts as a special keyword. An item built on null gives no
// keyword and zero bytes of PostScript.
TEST_F(ColourBidiItems, AServerFedItemGoesByItsKeywordWithoutBidi) {
  PigmoraBIDIItem item(Control("*QWRGBOverrideBidi"));
  EXPECT_STREQ(item.getFeatureKeyword(), "*QWRGBOverride");
  EXPECT_STREQ(item.getBidiFeatureKeyword(), "*QWRGBOverrideBidi");
  EXPECT_TRUE(item.isSpecialBidiKeyword());
  CFStringRef keyword = nullptr;
  ASSERT_TRUE(item.getFeatureKeyword(keyword));
  // The CFString overload hands back a string the caller must release, so Owned takes it.
  Owned<CFStringRef> owned(keyword);
  EXPECT_EQ(utf8(keyword), "*QWRGBOverride");
  PigmoraBIDIItem black(Control("*QWPureBlackBidi"));
  EXPECT_STREQ(black.getFeatureKeyword(), "*QWPureBlack");
  EXPECT_FALSE(black.isSpecialBidiKeyword());
  PigmoraBIDIItem none(nullptr);
  EXPECT_EQ(none.getFeatureKeyword(), nullptr);
  EXPECT_FALSE(none.isSpecialBidiKeyword());
  EXPECT_EQ(none.getFeaturePostScript(nullptr, 0), 0);
}

// Size protocol: with a null buffer, or one shorter than the text, the call writes nothing and
// returns minus the needed length. With room it writes exactly n bytes and returns n. The four
// extra '#' bytes show no terminator is written past n.
TEST_F(ColourBidiItems, ADynamicOptionCallsThePrintersProcedure) {
  PigmoraBIDIItem item(Control("*QWRGBOverrideBidi"));
  const std::string expected =
      "%%BeginFeature: *QWRGBOverride sRGB\n"
      " /KQZsetDynamicOption where\n"
      "        { pop (*QWRGBOverride) (sRGB) KQZsetDynamicOption } if\n"
      "%%EndFeature\n";
  const auto n = int32_t(expected.size());
  EXPECT_EQ(item.getFeaturePostScript(nullptr, 0), -n);
  std::string buffer(expected.size() + 4, '#');
  EXPECT_EQ(item.getBidiPostScript(reinterpret_cast<unsigned char*>(buffer.data()), n - 1), -n);
  EXPECT_EQ(buffer, std::string(expected.size() + 4, '#')) << "a buffer too small is not written";
  EXPECT_EQ(item.getFeaturePostScript(reinterpret_cast<unsigned char*>(buffer.data()), n), n);
  EXPECT_EQ(buffer, expected + "####");
  item.setValue(0);
  EXPECT_EQ(item.getFeaturePostScript(nullptr, 0), 0) << "no option selected: nothing to send";
}

// The newline becomes a space on the comment line so the feature comment stays one line. Inside
// the literal it becomes \012, and the parentheses and backslash are escaped.
TEST_F(ColourBidiItems, TheValueIsEscapedInTheLiteralAndKeptOnOneCommentLine) {
  PigmoraBIDIItem item(ServerPopup("a(b)c\\d\ne"));
  ASSERT_STREQ(item.getValueKeyword(), "a(b)c\\d\ne");
  EXPECT_EQ(PostScriptOf(item),
            "%%BeginFeature: *QWOutProfile a(b)c\\d e\n"
            " /KQZsetDynamicOption where\n"
            "        { pop (*QWOutProfile) (a\\(b\\)c\\\\d\\012e) KQZsetDynamicOption } if\n"
            "%%EndFeature\n");
}

// A comment line holds at most 255 bytes: a long value is cut there, at a
// character boundary (a 3-byte character that does not fit goes whole);
// the literal keeps it whole.
TEST_F(ColourBidiItems, ALongValueIsCutInTheCommentLineOnly) {
  const std::string head = "%%BeginFeature: *QWOutProfile ";
  struct Case {
    std::string value;
    size_t comment;  // the comment line's length
  } cases[] = {
      {std::string(255 - head.size(), 'v'), 255},
      {std::string(255, 'v'), 255},
      {std::string(224, 'v') + "\xE2\x82\xAC", 254},  // the euro sign would end at byte 257
  };
  // With a 30-byte head, 225 'v's fill the line to exactly 255. 255 'v's are cut back to 255. 224
  // 'v's end at byte 254, and the 3-byte euro sign would reach 257, so it is dropped and the line
  // is 254 long.
  for (const Case& c : cases) {
    PigmoraBIDIItem item(ServerPopup(c.value));
    const std::string ps = PostScriptOf(item);
    const std::string comment = ps.substr(0, ps.find('\n'));
    EXPECT_EQ(comment.size(), c.comment) << c.value;
    EXPECT_EQ(comment, (head + c.value).substr(0, c.comment));
    EXPECT_NE(ps.find("(*QWOutProfile) (" + c.value + ") KQZsetDynamicOption"), std::string::npos) << ps;
  }
}

// A server-fed keyword that is not special sends its selected option's own PostScript, and its
// comment line keeps the full keyword with "Bidi".
TEST_F(ColourBidiItems, AnOtherServerFedItemSendsItsPopUpsPostScript) {
  PigmoraBIDIItem item(Control("*QWPureBlackBidi"));
  EXPECT_EQ(PostScriptOf(item), "%%BeginFeature: *QWPureBlackBidi On\n/PB true def\n%%EndFeature\n");
}

}  // namespace
