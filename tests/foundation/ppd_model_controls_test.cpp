/*
 * Tests the PPD model's single controls by building each one from hand-made arguments and
 * comparing its state or its PostScript with exact expected bytes. The static Inject helper puts a
 * value into a code template at its first placeholder, and the test checks the escaping it does
 * inside PostScript string literals. GeneratePSOutputData is used in two passes, first to measure
 * with a null buffer and then to write, and it optionally wraps code in
 * %%BeginFeature/%%EndFeature comments. The special-option, boolean, pop-up and range tests then
 * check how setting, resetting and rebuilding a control changes which code it emits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd_model_util.h"

namespace {

using ppdtest::Block;
using ppdtest::Flags;
using ppdtest::Item;
using ppdtest::PS;

std::string Inject(const std::string& templ, const char* value, const char* keyword = "*K") {
  // The out pointer starts non-null (address 1, never dereferenced), so a null after the call
  // proves Inject cleared it itself rather than leaving it untouched.
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  int32_t n = PPDXControl::Inject(keyword, reinterpret_cast<const unsigned char*>(templ.data()),
                                  int32_t(templ.size()), value, out);
  if (!out) {
    EXPECT_EQ(n, 0);
    return "<none>";
  }
  // The returned count gives the length, so the result is not read up to a NUL; releasing it with
  // free means the test expects Inject to hand over a malloc-compatible buffer it no longer owns.
  std::string result(reinterpret_cast<char*>(out), size_t(n));
  std::free(out);
  return result;
}

TEST(PPDXControl, Inject) {
  // Each case is a template, a value and the exact expected output. For example, in "<<<x>" the
  // first two "<" form the dictionary opener, so the third starts the placeholder "<x>" and 7
  // replaces it, giving "<<7".
  const struct {
    std::string templ;
    const char* value;
    std::string out;
  } kCases[] = {
      {"<< /Copies <n> >> setpagedevice", "3", "<< /Copies 3 >> setpagedevice"},
      {"<</A <x>>>", "12", "<</A 12>>"},
      {"<<<x>", "7", "<<7"},                          // a "<" right behind a pair is the placeholder
      {"<< /A 1 >> setpagedevice", "9", "<< /A 1 >> setpagedevice9"},  // no placeholder
      {"no placeholder ", "v", "no placeholder v"},
      {"a <open", "v", "a v"},  // no closing ">": nothing of the template follows
      {"<x> tail <y>", "1", "1 tail <y>"},
      // Inside a string literal the value is escaped, so it cannot end the
      // literal or start code of its own.
      {"(<text>) show", "abc", "(abc) show"},
      {"(<text>) show", "a) pop (b", "(a\\) pop \\(b) show"},
      {"(<text>) show", "back\\slash", "(back\\\\slash) show"},
      {"(<text>) show", "line\nbreak\xE9", "(line\\012break\\351) show"},
      {"((nested) <t>) show", ")", "((nested) \\)) show"},
      {"(esc\\)aped <t>)", ")", "(esc\\)aped \\))"},
      // Outside a literal the value goes in as it is.
      {"<n> setcopies", "(x)", "(x) setcopies"},
      {"(closed) <n> def", "a(b", "(closed) a(b def"},
      {"% (comment\n<n> def", "(", "% (comment\n( def"},
  };
  // The template is streamed on failure so a failing case names itself.
  for (const auto& c : kCases) EXPECT_EQ(Inject(c.templ, c.value), c.out) << c.templ;

  // An empty template, a null value and a null keyword each yield no buffer, and the helper then
  // also checks the count is 0.
  EXPECT_EQ(Inject("", "v"), "<none>");
  EXPECT_EQ(Inject("<x>", nullptr), "<none>");
  EXPECT_EQ(Inject("<x>", "v", nullptr), "<none>");
  unsigned char* out = nullptr;
  // A null template with a non-zero size (3) must still return 0 and leave a null out pointer
  // null.
  EXPECT_EQ(PPDXControl::Inject("*K", nullptr, 3, "v", out), 0);
  EXPECT_EQ(out, nullptr);
}

// The test expects "*QW_PROP_WATERMARK" to be rejected even though it is a prefix of the accepted
// "*QW_PROP_WATERMARKS", so acceptance depends on the whole keyword.
TEST(PPDXControl, ValidKeyword) {
  EXPECT_FALSE(PPDXControl::ValidKeyword(nullptr));
  EXPECT_FALSE(PPDXControl::ValidKeyword("*QW_PROP_WATERMARK"));
  EXPECT_FALSE(PPDXControl::ValidKeyword("*QWPigmora"));
  EXPECT_FALSE(PPDXControl::ValidKeyword("*QW_PROP_LOCAL_QWLANDSCAPE"));
  EXPECT_TRUE(PPDXControl::ValidKeyword("*QW_PROP_WATERMARKS"));
  EXPECT_TRUE(PPDXControl::ValidKeyword("*QWColorMode"));
}

// The constructor moves the flag strings out of the caller's list. The flag walk returns them in
// insertion order and keeps returning null once past the end. The 3 matches the length of the raw
// block.
TEST(PPDXControl, FlagWordsAreTakenOver) {
  PointerList flags;
  Flags(flags, {"Hidden", "Other"});
  PPDXSpecialOption option("*S", "*S", flags, "value", Block("raw"), 3, true);
  EXPECT_TRUE(flags.Empty()) << "the control takes the strings out of the list";
  EXPECT_STREQ(option.FirstControlFlag(), "Hidden");
  EXPECT_STREQ(option.NextControlFlag(), "Other");
  EXPECT_EQ(option.NextControlFlag(), nullptr);
  EXPECT_EQ(option.NextControlFlag(), nullptr);
  EXPECT_EQ(option.Type(), kCntlSpecialOption);
  EXPECT_EQ(option.Order(), 0);
}

// The test uses a control with keyword "*Key" and no code of its own. Only the code, the option
// text and the wrap switch passed to GeneratePSOutputData vary from case to case.
TEST(PPDXControl, GeneratePSOutputData) {
  PointerList none;
  PPDXSpecialOption control("*Key", nullptr, none, "", nullptr, 0, true);
  // Empty code is passed as a null pointer, so the null-code path is exercised rather than an
  // empty non-null buffer.
  auto generate = [&](const std::string& code, const char* option, bool wrap) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
    int32_t size = control.GeneratePSOutputData(nullptr, code.empty() ? nullptr : bytes,
                                                int32_t(code.size()), option, wrap);
    // The buffer is sized by the measuring pass. The writing pass must report the same count, so
    // the two passes cannot disagree on length.
    std::string out(size_t(size), '\0');
    EXPECT_EQ(control.GeneratePSOutputData(reinterpret_cast<unsigned char*>(out.data()),
                                           code.empty() ? nullptr : bytes, int32_t(code.size()),
                                           option, wrap),
              size);
    return out;
  };
  // Unwrapped empty code still yields a single newline.
  EXPECT_EQ(generate("", "x", false), "\n");
  EXPECT_EQ(generate("code\n", "x", false), "code\n");
  EXPECT_EQ(generate("code", "x", false), "code") << "unwrapped code is left as it is";
  EXPECT_EQ(generate("code\n", "Opt", true), "%%BeginFeature: *Key Opt\ncode\n%%EndFeature\n");
  // When the code lacks a trailing newline, wrapping adds one before %%EndFeature, so "code" and
  // "code\n" wrap identically.
  EXPECT_EQ(generate("code", "Opt", true), "%%BeginFeature: *Key Opt\ncode\n%%EndFeature\n")
      << "the end comment starts a line of its own";
  // A null option leaves nothing after the keyword's trailing space, and empty code becomes an
  // empty line between the comments.
  EXPECT_EQ(generate("", nullptr, true), "%%BeginFeature: *Key \n\n%%EndFeature\n");
  // Each of the four control bytes (\n, \r, \x01, \x7F) becomes one space, so "a\nb\rc\x01\x7F"
  // turns into "a b c" followed by two spaces.
  EXPECT_EQ(generate("c\n", "a\nb\rc\x01\x7F", true), "%%BeginFeature: *Key a b c  \nc\n%%EndFeature\n")
      << "the comment line stays one line";

  PPDXSpecialOption nameless("", nullptr, none, "", nullptr, 0, true);
  // An empty keyword produces no output at all, even when wrapping is asked for.
  EXPECT_EQ(nameless.GeneratePSOutputData(nullptr, nullptr, 0, "x", true), 0);
}

// This control is built with wrapping off, so its PostScript is the raw code exactly. Resetting
// turns the value into an empty string rather than null, and it leaves the 8 bytes of code in
// place.
TEST(PPDXSpecialOption, RawPostScriptAndReset) {
  PointerList none;
  PPDXSpecialOption option("*S", "*S", none, "value", Block("raw code"), 8, false);
  EXPECT_EQ(PS(option), "raw code");
  EXPECT_STREQ(*option.GetValue(), "value");
  option.ResetToDefaultValue();
  ASSERT_NE(option.GetValue(), nullptr);
  EXPECT_STREQ(*option.GetValue(), "");
  EXPECT_EQ(option.PostScript(nullptr), 8);
}

// The true state emits its code under a "True" feature comment. The false state has no code (null,
// 0), so it emits an empty line under "False". Reset returns the control to the true state it was
// built in.
TEST(PPDXBooleanControl, FeatureBlockOfEachState) {
  PointerList flags;
  PPDXBooleanControl control("*QWDuplex", "Duplex", flags, true, new CString("On"), Block("1 dup\n"),
                             6, new CString("Off"), nullptr, 0, true);
  EXPECT_EQ(control.Type(), kCntlBoolean);
  EXPECT_TRUE(control.IsTrue());
  EXPECT_STREQ(control.TrueDisplayText(), "On");
  EXPECT_STREQ(control.FalseDisplayText(), "Off");
  EXPECT_EQ(PS(control), "%%BeginFeature: *QWDuplex True\n1 dup\n%%EndFeature\n");
  control.SetValue(false);
  EXPECT_EQ(PS(control), "%%BeginFeature: *QWDuplex False\n\n%%EndFeature\n");
  control.ResetToDefaultValue();
  EXPECT_TRUE(control.IsTrue());
}

// The fixture offers four items: A4 and Letter with code, Legal with empty code, and one with no
// keyword. The default keyword is optional, and the pop-up empties the item list as it takes the
// items over.
class PopupTest : public ::testing::Test {
 protected:
  std::unique_ptr<PPDXPopupControl> Make(bool multiple, const char* defaultKeyword) {
    PointerList flags;
    PointerList items;
    items.PushBack(Item("A4", "A4 paper", "a4\n"));
    items.PushBack(Item("Letter", "Letter", "letter\n"));
    items.PushBack(Item("Legal", "Legal", ""));
    items.PushBack(Item(nullptr, "No keyword", "none\n"));
    auto popup = std::make_unique<PPDXPopupControl>(
        "*PageSize", "Paper", flags, true, multiple, items,
        defaultKeyword ? new CString(defaultKeyword) : nullptr);
    EXPECT_TRUE(items.Empty());
    return popup;
  }
  // The tests read the result as one digit per item in list order, with 1 meaning selected.
  static std::string Selected(PPDXPopupControl& popup) { return ppdtest::SelectedFlags(popup); }
};

// Values are 1-based: Letter is the second item, so both the value and the default are 2. Without
// a default the value is 0, no item is current and no PostScript is produced.
TEST_F(PopupTest, DefaultIsSelectedAtConstruction) {
  auto popup = Make(false, "Letter");
  EXPECT_EQ(popup->Type(), kCntlPopup);
  EXPECT_EQ(popup->ItemCount(), 4);
  EXPECT_EQ(popup->GetValue(), 2);
  EXPECT_EQ(popup->DefaultValue(), 2);
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize Letter\nletter\n%%EndFeature\n");
  auto none = Make(false, nullptr);
  EXPECT_EQ(none->GetValue(), 0);
  EXPECT_EQ(none->DefaultValue(), 0);
  EXPECT_EQ(none->PostScript(nullptr), 0) << "no current item";
}

// Legal's empty code gives an empty line inside the feature. Selecting a keyword that is not
// offered returns false yet still clears every selection. Passing false for the select flag still
// makes A4 current while leaving it unselected.
TEST_F(PopupTest, SingleSelection) {
  auto popup = Make(false, "A4");
  EXPECT_TRUE(popup->SetKeywordSelect("Legal", true));
  EXPECT_EQ(Selected(*popup), "0010");
  EXPECT_EQ(popup->GetValue(), 3);
  EXPECT_EQ(popup->CurrentItem()->Keyword(), std::string("Legal"));
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize Legal\n\n%%EndFeature\n");
  EXPECT_FALSE(popup->SetKeywordSelect("Tabloid", true));
  EXPECT_EQ(Selected(*popup), "0000") << "single selection deselects every other item";
  EXPECT_FALSE(popup->SetKeywordSelect(nullptr, true));
  EXPECT_TRUE(popup->SetKeywordSelect("A4", false));
  EXPECT_EQ(Selected(*popup), "0000");
  EXPECT_EQ(popup->CurrentItem()->Keyword(), std::string("A4"));
}

// With multiple selection, earlier selections stay. The value and the PostScript both follow the
// item selected last: Letter, value 2.
TEST_F(PopupTest, MultipleSelection) {
  auto popup = Make(true, nullptr);
  EXPECT_TRUE(popup->SetKeywordSelect("Legal", true));
  EXPECT_TRUE(popup->SetKeywordSelect("Letter", true));
  EXPECT_EQ(Selected(*popup), "0110");
  EXPECT_EQ(popup->GetValue(), 2);
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize Letter\nletter\n%%EndFeature\n")
      << "the item selected last";
}

// SetValue(0) clears the selection but keeps Letter current, so Letter's code is still emitted.
// SetValue(9) is past the four items and leaves the value 0. GetKeywordPSData measures the wrapped
// feature of any named item, whatever is selected, and returns 0 for an unknown or null keyword.
TEST_F(PopupTest, SetValueAndReset) {
  auto popup = Make(false, "A4");
  popup->SetValue(2);
  EXPECT_EQ(Selected(*popup), "0100");
  popup->SetValue(0);
  EXPECT_EQ(Selected(*popup), "0000");
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize Letter\nletter\n%%EndFeature\n")
      << "the current item stays";
  popup->SetValue(9);
  EXPECT_EQ(popup->GetValue(), 0);
  popup->ResetToDefaultValue();
  EXPECT_EQ(Selected(*popup), "1000");
  EXPECT_EQ(popup->GetKeywordPSData("Legal", nullptr),
            int32_t(std::string("%%BeginFeature: *PageSize Legal\n\n%%EndFeature\n").size()));
  EXPECT_EQ(popup->GetKeywordPSData("Nope", nullptr), 0);
  EXPECT_EQ(popup->GetKeywordPSData(nullptr, nullptr), 0);
}

// Letter is still offered after the rebuild, so it stays selected, now as item 1 of 2 ("10"). Its
// code comes from the new item ("L\n"). A3 becomes the default keyword but is not selected.
TEST_F(PopupTest, RebuildKeepsTheChoiceWhenStillOffered) {
  auto popup = Make(false, "A4");
  popup->SetKeywordSelect("Letter", true);
  PointerList items;
  items.PushBack(Item("Letter", "Letter (server)", "L\n"));
  items.PushBack(Item("A3", "A3", "a3\n"));
  EXPECT_TRUE(popup->Rebuild("Server paper", items, new CString("A3")));
  EXPECT_TRUE(items.Empty());
  EXPECT_STREQ(popup->UserName(), "Server paper");
  EXPECT_EQ(Selected(*popup), "10");
  EXPECT_STREQ(popup->DefaultKeyword(), "A3");
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize Letter\nL\n%%EndFeature\n");
}

// Legal is not among the new items, so the new default Y is selected instead.
TEST_F(PopupTest, RebuildFallsBackToTheDefault) {
  auto popup = Make(false, "A4");
  popup->SetKeywordSelect("Legal", true);
  PointerList items;
  items.PushBack(Item("X", "X", "x\n"));
  items.PushBack(Item("Y", "Y", "y\n"));
  EXPECT_TRUE(popup->Rebuild("Paper", items, new CString("Y")));
  EXPECT_EQ(Selected(*popup), "01") << "the default item ends selected";
  EXPECT_STREQ(popup->CurrentItem()->Keyword(), "Y");

  // Without a default nothing is current; the old current item is gone.
  PointerList more;
  more.PushBack(Item("Z", "Z", "z\n"));
  EXPECT_TRUE(popup->Rebuild("Paper", more, nullptr));
  EXPECT_EQ(popup->CurrentItem(), nullptr);
  EXPECT_EQ(popup->PostScript(nullptr), 0);

  // A pop-up left without a choice takes the new items and their default.
  PointerList next;
  next.PushBack(Item("V", "V", "v\n"));
  next.PushBack(Item("W", "W", "w\n"));
  EXPECT_TRUE(popup->Rebuild("Other", next, new CString("W")));
  EXPECT_TRUE(next.Empty());
  EXPECT_STREQ(popup->UserName(), "Other");
  EXPECT_EQ(Selected(*popup), "01");
  EXPECT_EQ(PS(*popup), "%%BeginFeature: *PageSize W\nw\n%%EndFeature\n");
}

// The template's size is passed as the code length, so an empty template gives length 0. The
// default value def is passed straight through.
std::unique_ptr<PPDXRangeControl> Range(const std::string& templ, int32_t min, int32_t max,
                                        int32_t increment, int32_t def) {
  PointerList flags;
  return std::make_unique<PPDXRangeControl>("*QWGamma", "Gamma", flags, Block(templ),
                                            int32_t(templ.size()), min, max, increment, def, true);
}

// SetValue clamps the value to [min, max] and then truncates it toward zero to a multiple of the
// increment. For example, 47 by 5 gives 45 and -12 gives -10. A value clamped to 1 with increment
// 5 ends at 0, below min. INT32_MIN by 7: -2147483648 / 7 truncates to -306783378, and times 7
// that gives INT32_MIN + 2.
TEST(PPDXRangeControl, ClampingAndRounding) {
  const struct {
    int32_t min, max, increment, value, expected;
  } kCases[] = {
      {1, 100, 5, 0, 0},      // clamped to 1, then rounded toward zero
      {1, 100, 5, 200, 100},
      {1, 100, 5, 47, 45},
      {-100, 100, 5, -12, -10},
      {-100, 100, 5, 12, 10},
      {10, 30, 1, 18, 18},
      {0, 10, 0, 7, 7},        // no increment: no rounding (no division by zero)
      {0, 10, -3, 7, 7},
      {INT32_MIN, INT32_MAX, 1, INT32_MIN, INT32_MIN},
      {INT32_MIN, INT32_MAX, 7, INT32_MIN, INT32_MIN + 2},
  };
  for (const auto& c : kCases) {
    // Each case gets a fresh control whose default is its min, so no case carries a value over
    // into the next.
    auto range = Range("", c.min, c.max, c.increment, c.min);
    range->SetValue(c.value);
    EXPECT_EQ(range->GetValue(), c.expected) << c.value << " in " << c.min << ".." << c.max << " by "
                                            << c.increment;
  }
}

// The template's <g> placeholder takes the current value, so the code changes with every SetValue
// and reset.
TEST(PPDXRangeControl, PostScriptFollowsTheValue) {
  auto range = Range("<</Gamma <g>>> setpagedevice\n", 10, 30, 1, 18);
  EXPECT_EQ(range->Type(), kCntlRange);
  EXPECT_EQ(range->GetValue(), 18);
  EXPECT_EQ(PS(*range), "<</Gamma 18>> setpagedevice\n");
  range->SetValue(25);
  EXPECT_EQ(PS(*range), "<</Gamma 25>> setpagedevice\n") << "the cache was dropped";
  range->ResetToDefaultValue();
  EXPECT_EQ(PS(*range), "<</Gamma 18>> setpagedevice\n");

  auto empty = Range("", 0, 10, 1, 3);
  // An empty template still yields one byte, a newline. A null keyword with no code yields
  // nothing.
  EXPECT_EQ(empty->PostScript(nullptr), 1);
  EXPECT_EQ(PS(*empty), "\n");
  PointerList flags;
  PPDXRangeControl nameless(nullptr, nullptr, flags, nullptr, 0, 0, 1, 1, 0, true);
  EXPECT_EQ(nameless.PostScript(nullptr), 0);
}

}  // namespace
