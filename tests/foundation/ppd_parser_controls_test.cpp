// The PPD parser's control keywords: OpenUI blocks, job notes, ranges,
// special options, shortcuts, constraint lines, long lines and the pop-ups
// fed by the print server.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ppd/Constraints.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd_model_util.h"
#include "ppd_parser_util.h"

namespace {

using namespace ppdparse;
using Lines = std::vector<std::string>;

// A page with a scroll pane and the roll-down R in it.
const std::string kRollDown =
    "*%VEKPropPage P/Page: True\n*%VEKGroupName S/Pane: True\n*%VEKGroupName R/Roll: True\n"
    "*%VEKParent S/P: True|Scrollpane\n*%VEKParent R/S: True|Rolldown\n";

// The controls of the description.
Lines Controls(VEKPPD& doc) {
  // Walks the full Describe output in order and keeps the lines that are not structure lines, so
  // each case's expected controls are compared position by position without its pages or groups.
  Lines out;
  for (const std::string& line : Describe(doc)) {
    // rfind(prefix, 0) is 0 only when the line starts with prefix, and npos (true) otherwise, so
    // the conjunction keeps a line only if it starts with none of the four words; "page P ..."
    // makes the first test 0 and the line is dropped.
    if (line.rfind("page ", 0) && line.rfind("group ", 0) && line.rfind("rolldown ", 0) &&
        line.rfind("scrollpane ", 0))
      out.push_back(line);
  }
  return out;
}

// A PickOne block with no group: the flags line names *QWColorMode and marks it Hidden, while
// OpenUI, OrderDependency, the default and CloseUI use *ColorModel, and the item lines use the
// flags keyword. Several cases cut or extend this exact text by searching for its lines, so those
// lines must keep their wording.
const std::string kColourMode =
    "*%VEKFlags *QWColorMode Hidden\n"
    "*OpenUI *ColorModel/Color Mode: PickOne\n"
    "*OrderDependency: 10 AnySetup *ColorModel\n"
    "*DefaultColorModel: CMYK\n"
    "*QWColorMode CMYK/Colour: \"cmyk\"\n"
    "*QWColorMode Gray/Grey: \"gray\"\n"
    "*CloseUI: *ColorModel\n";
// The description kColourMode gives: the flags keyword, the OpenUI translation, parent=- for no
// group and "Hidden|" with its closing bar. Each item's PostScript gains a line break, so "cmyk"
// becomes "cmyk\n". CMYK is marked selected because the default line names it.
const std::string kColourModeControl =
    "popup *QWColorMode \"Color Mode\" visible parent=- flags=Hidden| one default=CMYK items="
    "[CMYK \"Colour\" \"cmyk\\n\" selected][Gray \"Grey\" \"gray\\n\"]";

// One parse and what it must give. name labels failures through SCOPED_TRACE, body is wrapped by
// PPD() before parsing, and controls and errors are compared as whole ordered lists. valid
// defaults to true, so only the fatal cases spell it out.
struct Case {
  const char* name;
  std::string body;
  _PARSE_OPTIONS_ options;
  Lines controls;
  Lines errors;
  bool valid = true;
};

// All cases share one Texts, and each case gets a document of its own. The three checks are
// EXPECTs, so one run reports every mismatch of a case, not just the first.
void RunCases(const std::vector<Case>& cases) {
  Texts texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = texts.Parse(PPD(c.body), c.options);
    EXPECT_EQ(Controls(*doc), c.controls);
    EXPECT_EQ(Errors(*doc), c.errors);
    EXPECT_EQ(doc->IsValidPPD(), c.valid);
  }
}

TEST(PPDParserControls, OpenUIBlocks) {
  std::string popupWithoutDefault = kColourMode;
  // sizeof on the literal counts its closing NUL, so minus 1 is the exact length of the default
  // line; erase removes that line and nothing after it.
  popupWithoutDefault.erase(popupWithoutDefault.find("*DefaultColorModel"),
                            sizeof "*DefaultColorModel: CMYK\n" - 1);
  std::string twoDefaults = kColourMode;
  // The extra default goes in front of the first item line, so it is read after the original CMYK
  // default and before any item.
  twoDefaults.insert(twoDefaults.find("*QWColorMode CMYK"), "*DefaultColorModel: Gray\n");
  // Everything before *CloseUI: the block opens and the text ends without closing it.
  std::string unclosed = kColourMode.substr(0, kColourMode.find("*CloseUI"));
  // OpenUI names *Duplex with no translation, so the control's name describes as "-". Its default
  // line is spelled with the flags keyword (*DefaultQWDuplex), where kColourMode uses the OpenUI
  // keyword, and both spellings give a default.
  const std::string boolean =
      "*%VEKFlags *QWDuplex\n*OpenUI *Duplex: Boolean\n*DefaultQWDuplex: True\n"
      "*QWDuplex True/On: \"on\"\n*QWDuplex False/Off: \"off\"\n*CloseUI: *Duplex\n";
  // The first two cases parse the same text and differ only in the options. kKeepNone drops the
  // pop-up that has no group, while kKeepAll keeps it, and the first error differs between them.
  // Both fatal cases give no control and make IsValidPPD false. A boolean that never closes gives
  // nothing and no error of its own.
  RunCases({
      {"a pop-up without group is kept only with orphans", kColourMode, kKeepNone, {},
       {"21 *QWColorMode", "25", "26", "27"}},
      {"and then recorded as without roll-down", kColourMode, kKeepAll, {kColourModeControl},
       {"29 *QWColorMode", "25", "26", "27"}},
      {"a pop-up in its roll-down", kRollDown + "*%VEKFlags *QWColorMode Hidden\n*%VEKGroup *QWColorMode R\n" +
                                        kColourMode.substr(kColourMode.find("*OpenUI")),
       kKeepNone,
       {"popup *QWColorMode \"Color Mode\" visible parent=R flags=Hidden| one default=CMYK items="
        "[CMYK \"Colour\" \"cmyk\\n\" selected][Gray \"Grey\" \"gray\\n\"]"},
       {}},
      {"a pop-up without default", popupWithoutDefault, kKeepAll,
       {"popup *QWColorMode \"Color Mode\" visible parent=- flags=Hidden| one default=- items="
        "[CMYK \"Colour\" \"cmyk\\n\"][Gray \"Grey\" \"gray\\n\"]"},
       {"33 *QWColorMode", "29 *QWColorMode", "25", "26", "27"}},
      {"a second default stops the parse", twoDefaults + "*%VEKPropPage Late/Late: True\n", kKeepAll, {},
       {"11 *QWColorMode fatal", "25", "26", "27"}, false},
      {"a pop-up that never closes stops the parse", unclosed, kKeepAll, {},
       {"11 *QWColorMode fatal", "25", "26", "27"}, false},
      {"a boolean without translation", boolean, kKeepAll,
       {"boolean *QWDuplex - visible parent=- flags=- default=True true=\"On\" false=\"Off\""},
       {"29 *QWDuplex", "25", "26", "27"}},
      {"a boolean that never closes gives nothing", boolean.substr(0, boolean.find("*CloseUI")), kKeepAll,
       {}, {"25", "26", "27"}},
      {"a wrong boolean option is read to its closing line",
       "*%VEKFlags *QWDuplex\n*OpenUI *Duplex/Duplex: Boolean\n*DefaultQWDuplex: True\n"
       "*QWDuplex Yes/On: \"x\"\n*%VEKPropPage Inside/Inside: True\n*CloseUI: *Duplex\n"
       "*%VEKPropPage After/After: True\n",
       kKeepAll, {}, {"9 *QWDuplex", "26", "27"}},
      {"an OpenUI type that is none of the three", "*%VEKFlags *QWX\n*OpenUI *X/X: PickSome\n", kKeepAll,
       {}, {"31 *QWX", "25", "26", "27"}},
      {"an OpenUI line without option keyword", "*%VEKFlags *QWX\n*OpenUI\n", kKeepAll, {},
       {"8 *QWX", "25", "26", "27"}},
  });
}

TEST(PPDParserControls, ControlAndGroupLines) {
  // A job note with neither flags nor group line in front of it. In the group-line case it follows
  // a group line naming another keyword, and it is still made, with parent=- and flags=-.
  const std::string note = "*%VEKJobNote *QWA/A: 5\n";
  RunCases({
      {"a control line without keyword", "*%VEKFlags\n", kKeepNone, {}, {"16", "25", "26", "27"}},
      {"a control line followed by another line, which is consumed",
       "*%VEKFlags *QWA\n*%VEKPropPage P/Page: True\n", kKeepNone, {}, {"16 *QWA", "25", "26", "27"}},
      {"a control declared twice: the second block is left to the parse, which skips it",
       "*%VEKFlags *QWB\n*OpenUI *B/B: Boolean\n*DefaultQWB: True\n*CloseUI: *B\n"
       "*%VEKFlags *QWB\n*OpenUI *B/Again: Boolean\n*DefaultQWB: False\n*CloseUI: *B\n",
       kKeepAll, {"boolean *QWB \"B\" visible parent=- flags=- default=True true=- false=-"},
       {"29 *QWB", "23", "25", "26", "27"}},
      {"a group line of another control drops the declaration",
       "*%VEKFlags *QWA\n*%VEKGroup *QWB G\n" + note, kKeepNone,
       {"jobnote *QWA \"A\" visible parent=- flags=- max=5 bits=0x0 default=-"}, {"25", "26"}},
      {"the flag words end at the first empty word",
       "*%VEKFlags *QWA X||Y\n*OpenUI *A/A: Boolean\n*DefaultA: True\n*CloseUI: *A\n"
       "*%VEKFlags *QWB : Z\n*OpenUI *B/B: Boolean\n*DefaultB: True\n*CloseUI: *B\n",
       kKeepAll,
       {"boolean *QWA \"A\" visible parent=- flags=X| default=True true=- false=-",
        "boolean *QWB \"B\" visible parent=- flags=- default=True true=- false=-"},
       {"29 *QWA", "29 *QWB", "25", "26", "27"}},
      {"a group line followed by another line", "*%VEKFlags *QWA\n*%VEKGroup *QWA G\n*Other: x\n",
       kKeepNone, {}, {"5 *QWA", "25", "26", "27"}},
      {"a job note in its roll-down, with the flags of its control line",
       kRollDown + "*%VEKFlags *QWA X|Y\n*%VEKGroup *QWA R/Roll\n" + note, kKeepNone,
       {"jobnote *QWA \"A\" visible parent=R flags=X|Y| max=5 bits=0x0 default=-"}, {}},
      {"a job-note line of another keyword", "*%VEKFlags *QWA\n*%VEKGroup *QWA R\n*%VEKJobNote *QWB/B: 5\n",
       kKeepNone, {}, {"6 *QWA", "25", "26", "27"}},
  });
}

TEST(PPDParserControls, JobNotes) {
  // Length 40 and three flag words. The expected bits 0x9 come from Alpha and Required, and the
  // unknown word Bogus adds no bit and no error.
  const std::string note = "*%VEKJobNote *QWNotes1/Notes 1: 40|Alpha|Required|Bogus\n";
  // The shared start of the expected line; each case appends its default, "-" for none or the
  // quoted text.
  const std::string made = "jobnote *QWNotes1 \"Notes 1\" visible parent=- flags=- max=40 bits=0x9 default=";
  // Numeric alone gives 0x2. In "5|Numeric||Alpha" the bits stay 0x2 because Alpha comes after the
  // empty word. In the last case the 22 known words set 22 bits, 0x3FFFFF, and the length x7 gives
  // max=0. A quoted default line gives no default.
  RunCases({
      {"length and flags", note, kKeepNone, {made + "-"}, {"25", "26"}},
      {"a default line", note + "*%DefaultQWNotes1: abc\n", kKeepNone, {made + "\"abc\""}, {"25", "26"}},
      {"a quoted default gives none", note + "*%DefaultQWNotes1: \"abc\"\n", kKeepNone, {made + "-"},
       {"25", "26"}},
      {"another line is left for the parse", note + "*%VEKPropPage P/Page: True\n", kKeepNone, {made + "-"},
       {"26"}},
      {"the last line without a line break", "*%VEKJobNote *QWNotes1/Notes 1: 40|Alpha|Required|Bogus",
       kKeepNone, {made + "-"}, {"25", "26"}},
      {"in the group TVQWNotes", "*%VEKGroupName TVQWNotes/Notes: True\n*%VEKFlags *QWT\n"
                                 "*%VEKGroup *QWT TVQWNotes\n*%VEKJobNote *QWT/T: 1\n" + note,
       kKeepNone,
       {"jobnote *QWT \"T\" visible parent=- flags=- max=1 bits=0x0 default=-", made + "-"}, {"25"}},
      {"flag words end at the first empty word", "*%VEKJobNote *QWN/N: 5|Numeric||Alpha\n", kKeepNone,
       {"jobnote *QWN \"N\" visible parent=- flags=- max=5 bits=0x2 default=-"}, {"25", "26"}},
      {"a job note without keyword", "*%VEKJobNote\n", kKeepNone, {}, {"6", "25", "26", "27"}},
      {"without length no note", "*%VEKJobNote *QWN/N\n", kKeepNone, {}, {"25", "26", "27"}},
      {"every flag word", "*%VEKJobNote *QWN/N: x7|Alpha|Numeric|Decimal|Required|Remembered|Password|"
                          "AlwaysDisplay|Resume|Member|OnOfSwitch|LengthReq|SecPrint|Command|Space|Negative|"
                          "Encrypt|MultiSpace|MultiComma|LCD|Hyphen|TwoCharField|NoComma\n",
       kKeepNone, {"jobnote *QWN \"N\" visible parent=- flags=- max=0 bits=0x3FFFFF default=-"},
       {"25", "26"}},
  });
}

TEST(PPDParserControls, AJobNoteTakesItsPostScriptLine) {
  Texts texts;
  // The *%QWNotes1 value runs over the next line. The continuation's leading *% is dropped, so
  // "*%show" contributes "show", and the <n> in it is the placeholder filled by SetNotes below.
  Document doc = texts.Parse(PPD("*%VEKJobNote *QWNotes1/Notes 1: 40\n*%QWNotes1: \"(<n>)\n"
                                 "*%show\"\n*%VEKPropPage P/Page: True\n"));
  // One entry only. As in the JobNotes case where a following page line is left for the parse, the
  // page line here is read as a page and not taken into the note's value.
  EXPECT_EQ(Errors(*doc), (Lines{"26"}));
  PPDXJobNote* note = doc->GetControls()->FirstJobNote();
  ASSERT_NE(note, nullptr);
  // "(<n>)" becomes "(abc)", and the feature header carries the keyword followed by the same text.
  note->SetNotes("abc");
  EXPECT_EQ(ppdtest::PS(*note), "%%BeginFeature: *QWNotes1 abc\n(abc)\nshow\n%%EndFeature\n");
}

// Where a chunk of the file ends must not change what a job note reads.
TEST(PPDParserControls, AJobNoteReadsTheSameAtEveryChunkBoundary) {
  Texts texts;
  // The tail is a numeric note whose PostScript holds the placeholder <x>, then a second note with
  // an unquoted default line. These are the lines a chunk boundary must be able to split without
  // changing the result.
  const std::string tail = "*%VEKJobNote *QWN/Note: 12|Numeric\n*%QWN: \"(<x>) note\"\n"
                           "*%VEKJobNote *QWM/Other: 3\n*%DefaultQWM: def\n";
  Lines expected;
  // Each padding line is 2 + 97 + 1 = 100 bytes, and the loop stops at 99 lines (9,900 bytes, the
  // first size not below 9,850). The last padding line adds 3 + shift bytes, so over shifts 0 to
  // 119 the tail starts at 120 consecutive offsets, and a boundary at a fixed offset in that
  // window falls on a different byte of the tail each time.
  for (int shift = 0; shift < 120; ++shift) {
    std::string padding;
    // Comment lines of 99 characters and their breaks up to near the first
    // chunk's end, then one of varying length.
    while (padding.size() < 9850) padding += "*%" + std::string(97, 'p') + "\n";
    padding += "*%" + std::string(size_t(shift), 'q') + "\n";
    Document doc = texts.Parse(PPD(padding + tail));
    Lines got = Controls(*doc);
    PPDXJobNote* note = doc->GetControls()->FirstJobNote();
    ASSERT_NE(note, nullptr);
    note->SetNotes("7");
    got.push_back(ppdtest::PS(*note));
    // The first run is the reference. It is checked once against fixed text: two control lines
    // plus the rendered note, where SetNotes("7") turns "(<x>) note" into "(7) note". Every later
    // shift must reproduce that reference exactly.
    if (expected.empty()) {
      expected = got;
      EXPECT_EQ(expected.size(), 3u);
      EXPECT_EQ(expected.back(), "%%BeginFeature: *QWN 7\n(7) note\n%%EndFeature\n");
      EXPECT_EQ(expected[1], "jobnote *QWM \"Other\" visible parent=- flags=- max=3 bits=0x0 default=\"def\"");
    }
    EXPECT_EQ(got, expected) << "shift " << shift;
  }
}

TEST(PPDParserControls, Ranges) {
  // Roll-down R plus flags and group lines for *QWGamma, so a range that parses is visible and
  // placed under R.
  const std::string head = kRollDown + "*%VEKFlags *QWGamma\n*%VEKGroup *QWGamma R\n";
  // The four numbers in parentheses read as minimum, maximum, step and default: (10;30;1;18) gives
  // 10..30 step 1 default 18.
  const std::string made = "range *QWGamma \"Gamma\" visible parent=R flags=- 10..30 step 1 default 18";
  // The unit range shows that blanks around the numbers, and no blank before the quoted
  // PostScript, are accepted. Three numbers, missing parentheses, or a keyword other than the
  // flags line's give no control. Missing PostScript still gives the control, together with an
  // error. A group name that does not exist drops the range under kKeepNone.
  RunCases({
      {"a range", head + "*%VEKRange *QWGamma/Gamma: (10;30;1;18) \"<</G <g>>>\"\n", kKeepNone, {made}, {}},
      {"a unit range", head + "*%VEKUnitRange *QWGamma/Gamma: ( -5 ; 5;1;0)\"x\"\n", kKeepNone,
       {"range *QWGamma \"Gamma\" visible parent=R flags=- -5..5 step 1 default 0"}, {}},
      {"three numbers", head + "*%VEKRange *QWGamma/Gamma: (10;30;1)\n", kKeepNone, {}, {"7 *QWGamma", "27"}},
      {"no parenthesis", head + "*%VEKRange *QWGamma/Gamma: 10;30;1;18 \"x\"\n", kKeepNone, {},
       {"7 *QWGamma", "27"}},
      {"another keyword", head + "*%VEKRange *QWOther/Gamma: (10;30;1;18) \"x\"\n", kKeepNone, {},
       {"7 *QWGamma", "27"}},
      {"no PostScript", head + "*%VEKRange *QWGamma/Gamma: (10;30;1;18)\n", kKeepNone, {made},
       {"35 *QWGamma"}},
      {"no group", "*%VEKFlags *QWGamma\n*%VEKGroup *QWGamma Nowhere\n"
                   "*%VEKRange *QWGamma/Gamma: (10;30;1;18) \"x\"\n",
       kKeepNone, {}, {"21 *QWGamma", "25", "26", "27"}},
  });
}

TEST(PPDParserControls, SpecialOptionsShortcutsAndConstraints) {
  // A special option is hidden and is named by its keyword. The second line, with nothing after
  // the colon, makes no control. Among the shortcuts only *QWA resolves, and each unknown name is
  // recorded with that name.
  RunCases({
      {"a special option", "*%VEKSpecialOption *QWConsumableHideToner: yes please\n*%VEKSpecialOption *QWX:\n",
       kKeepNone,
       {"special *QWConsumableHideToner \"*QWConsumableHideToner\" hidden parent=- flags=- value=\"yes please\""},
       {"25", "26", "27"}},
      {"shortcuts", kRollDown + "*%VEKFlags *QWA\n*%VEKGroup *QWA R\n*%VEKJobNote *QWA/A: 1\n"
                                "*%QWShortcut *QW_PROP_WATERMARK\n*%QWShortcut *QWNone\n*%QWShortcut *QWA\n",
       kKeepNone, {"jobnote *QWA \"A\" visible parent=R flags=- max=1 bits=0x0 default=-"},
       {"19 *QW_PROP_WATERMARK", "19 *QWNone"}},
      {"a shortcut to a control the display filter hides",
       "*%VEKFlags *QWB\n*OpenUI *B/B: Boolean\n*DefaultQWB: True\n*CloseUI: *B\n*%QWShortcut *QWB\n",
       kKeepAll, {"boolean *QWB \"B\" visible parent=- flags=- default=True true=- false=-"},
       {"29 *QWB", "19 *QWB", "25", "26", "27"}},
      // Blanks after the keyword name an empty shortcut, which no control has.
      {"a shortcut of blanks", "*%QWShortcut   \n*%QWShortcut\n", kKeepNone, {}, {"19", "25", "26", "27"}},
      {"a constraint without second keyword", "*UIConstraints: *Duplex True\n*UIConstraints: *Duplex\n",
       kKeepNone, {}, {"36", "25", "26", "27"}},
  });
}

// A name repeated among the shortcut lines finds what its first line found:
// a control the display filter hides stays unfound, found ones are listed
// once per line, in line order.
TEST(PPDParserControls, RepeatedShortcutNamesResolveAsTheirFirstLine) {
  // Builds a PickOne block for keyword. The flags and item lines use keyword as given, and the
  // default line appends keyword without its leading '*' to "*Default", giving *DefaultQWA. Every
  // block opens and closes *X.
  auto popup = [](const std::string& keyword) {
    return "*%VEKFlags " + keyword + "\n*OpenUI *X/X: PickOne\n*Default" + keyword.substr(1) + ": a\n" +
           keyword + " a/A: \"a\"\n*CloseUI: *X\n";
  };
  // *QWA has no roll-down: the filter hides it.
  std::string body = kRollDown + popup("*QWA") + "*%VEKFlags *QWB\n*%VEKGroup *QWB R\n" +
                     popup("*QWB").substr(sizeof "*%VEKFlags *QWB\n" - 1) + "*%VEKFlags *QWC\n*%VEKGroup *QWC R\n" +
                     popup("*QWC").substr(sizeof "*%VEKFlags *QWC\n" - 1);
  // *QWA is a block with no group. *QWB and *QWC each get flags and group lines in front of a
  // block whose own flags line substr cut off (sizeof minus 1 is that line's length). In the ten
  // names, dropping A (hidden) and None (no control) leaves B,C,C,B,B,C, the list expected below.
  // The two A lines and two None lines give four entries coded 19, after the error *QWA's block
  // gives itself.
  for (const char* name : {"*QWA", "*QWB", "*QWC", "*QWC", "*QWB", "*QWA", "*QWNone", "*QWB", "*QWNone", "*QWC"})
    body += std::string("*%QWShortcut ") + name + "\n";
  Texts texts;
  Document doc = texts.Parse(PPD(body), kKeepAll);
  EXPECT_EQ(Errors(*doc), (Lines{"29 *QWA", "19 *QWA", "19 *QWA", "19 *QWNone", "19 *QWNone"}));
  ASSERT_NE(doc->GetShortcuts(), nullptr);
  Lines shortcuts;
  for (PPDXPopupControl* p = doc->GetShortcuts()->First(); p; p = doc->GetShortcuts()->Next())
    shortcuts.push_back(p->Keyword());
  EXPECT_EQ(shortcuts, (Lines{"*QWB", "*QWC", "*QWC", "*QWB", "*QWB", "*QWC"}));
}

// Thousands of controls or groups of one keyword, each looked up as the
// next is added, are found as a few are: the first of them, whatever came
// after it.
TEST(PPDParserControls, ThousandsOfElementsOfOneKeyword) {
  // Each text has 3,000 pairs. Every note line is followed by a flags line of the same keyword
  // *QWNotes, every parent line of R by a group-name line of R, and every hidden special option by
  // a shortcut to it.
  constexpr int kCount = 3000;
  std::string notes, parents = kRollDown, hidden;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    notes += "*%VEKJobNote *QWNotes/Notes " + n + ": 40|Alpha\n*%VEKFlags *QWNotes\n";
    parents += "*%VEKParent R/S: True|Rolldown\n*%VEKGroupName R/Again " + n + ": True\n";
    hidden += "*%VEKSpecialOption *QWHidden: value " + n + "\n*%QWShortcut *QWHidden\n";
  }
  // error is the entry each pair adds, and otherErrors counts the errors outside the pairs. The
  // expected count is their sum, for example 3,000 + 2 = 3,002 for the notes.
  const struct {
    const char* name;
    std::string body;
    const char* error;  // every line pair's
    int32_t otherErrors;
  } cases[] = {
      {"job notes, each followed by a control line of their keyword", notes, "23", 2},
      {"roll-downs, each followed by a group-name line of their keyword", parents, "23 R", 1},
      {"hidden special options, each followed by a shortcut to their keyword", hidden, "19 *QWHidden", 3},
  };
  Texts texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = texts.Parse(PPD(c.body), kKeepNone);
    PPDXErrors& errors = *doc->Errors();
    EXPECT_EQ(errors.Count(), kCount + c.otherErrors);
    // Checks the entry halfway through the kept list, so the pairs' error must fill the kept
    // errors beyond the first entry.
    EXPECT_EQ(Errors(*doc)[size_t(PPDXErrors::kKeptErrors) / 2], c.error);
  }
  // The first note is the one the control lines met.
  Document doc = texts.Parse(PPD(notes), kKeepNone);
  CNTL_TYPE type;
  // kDisplayAll holds only while all is alive, so Find can see every control. It returns the first
  // note, "Notes 0", while Size still counts all 3,000 notes of the one keyword.
  ScopedDisplayOptions all(kDisplayAll);
  PPDXControl* first = doc->GetControls()->Find("*QWNotes", type, true);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->UserName(), "Notes 0");
  EXPECT_EQ(doc->GetControls()->Size(), kCount);
}

TEST(PPDParserControls, ConstraintLinesInternTheirTexts) {
  Texts texts;
  // Two *UIConstraints lines, one *%VEKUIConstraints line and one *%VEKUIRequires line. Double
  // blanks, a tab between the two sides and two blanks after the colon all read as separators.
  Document doc = texts.Parse(PPD("*UIConstraints: *Duplex *InputSlot Manual\n"
                                 "*%VEKUIConstraints: *Duplex *InputSlot  Tray2\n"
                                 "*UIConstraints:  *Duplex True\t*PageSize A3\n"
                                 "*%VEKUIRequires: *A x *B\n"));
  ASSERT_NE(gConstraintStrings, nullptr);
  const char* expected[] = {"Manual", "*InputSlot", "", "*Duplex", "Tray2", "A3", "*PageSize", "True",
                            "*B", "x", "*A"};
  ASSERT_EQ(gConstraintStrings->size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < gConstraintStrings->size(); ++i)
    EXPECT_STREQ(gConstraintStrings->Find(int32_t(i)), expected[i]) << i;
  // *Duplex with no option holds two pairs; *Duplex True one.
  const KeyConstraintTree* duplex = doc->Constraints()->Find(3);
  ASSERT_NE(duplex, nullptr);
  // Under key 3 (*Duplex) and option 2 (""), each pair holds the key and option indexes of the
  // other side: (1,0) is *InputSlot Manual and (1,4) is *InputSlot Tray2, so both constraint
  // spellings land in one node. Option 7, True, holds (6,5), which is *PageSize A3.
  ASSERT_NE(duplex->Find(2), nullptr);
  EXPECT_EQ(duplex->Find(2)->Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {1, 4}}));
  EXPECT_EQ(duplex->Find(7)->Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{6, 5}}));
  // The requirement is kept apart from the constraints, and all three constraint lines sit under
  // the single key *Duplex.
  EXPECT_EQ(doc->Requirements()->size(), 1u);
  EXPECT_EQ(doc->Constraints()->size(), 1u);
}

TEST(PPDParserControls, LongLinesAreRecordedAndSkipped) {
  // A page line far past 255 characters; further down, a line of "*" and 400 y's. Both must be
  // recorded and skipped.
  const std::string longKeyword = "*%VEKPropPage Long/" + std::string(300, 'x') + ": True\n";
  // "*%VEKPropPage E/" is 16 characters, then 233 e's and ": True" (6) make 255; the newline makes
  // 256, as the assertion confirms. This line is still read as a page.
  const std::string exactly255 = "*%VEKPropPage E/" + std::string(255 - 22, 'e') + ": True\n";
  ASSERT_EQ(exactly255.size(), 256u);
  Texts texts;
  Document doc = texts.Parse(PPD("*%VEKPropPage A/A: True\n" + longKeyword + "*" + std::string(400, 'y') +
                                 "\n" + exactly255 + "*%VEKPropPage B/B: True"));
  // A long line is recorded under its first word: "*%VEKPropPage" for the page line, and for the
  // unbroken y line its first 255 characters, "*" plus 254 y's. The final page line has no line
  // break and is still read.
  EXPECT_EQ(Errors(*doc), (Lines{"37 *%VEKPropPage", "37 *" + std::string(254, 'y'), "26", "27"}));
  EXPECT_TRUE(doc->IsValidPPD());
  // Three pages in file order: A, the 255-character E, and B. Neither long line left a page.
  ASSERT_EQ(doc->GetProperties()->Size(), 3);
  EXPECT_STREQ(doc->GetProperties()->First()->Keyword(), "A");
  EXPECT_STREQ(doc->GetProperties()->Next()->Keyword(), "E");
  EXPECT_STREQ(doc->GetProperties()->Next()->Keyword(), "B");
}

TEST(PPDParserControls, ALineHoldingANulByteIsRecordedAndSkipped) {
  // A NUL inside an option's quoted value would cut the line there, the
  // value would run on and swallow the block's closing line. The line is
  // skipped instead, like an over-long one, and the block closes.
  const std::string nul(1, '\0');
  Texts texts;
  Document doc = texts.Parse(PPD(kRollDown +
                                 "*%VEKFlags *QWPaper\n*%VEKGroup *QWPaper R\n"
                                 "*OpenUI *Paper/Paper: PickOne\n*DefaultQWPaper: A4\n"
                                 "*QWPaper A5/A5: \"a5\"\n"
                                 "*QWPaper A4/A4: \"a4" + nul + "x\"\n"
                                 "*CloseUI: *Paper\n"
                                 "*%VEKFlags *QWDuplex\n*%VEKGroup *QWDuplex R\n"
                                 "*OpenUI *Duplex/Duplex: Boolean\n*DefaultQWDuplex: False\n"
                                 "*QWDuplex True/On: \"<<\n"
                                 "/Duplex true" + nul + "\n"
                                 ">> setpagedevice\"\n"
                                 "*QWDuplex False/Off: \"off\"\n*CloseUI: *Duplex\n"),
                             kKeepAll);
  EXPECT_TRUE(doc->IsValidPPD());
  // Each faulty line is recorded under its first word: the A4 item line under *QWPaper, and the
  // boolean's continuation line under "/Duplex".
  EXPECT_EQ(Errors(*doc), (Lines{"38 *QWPaper", "38 /Duplex"}));
  // The pop-up keeps only A5, while its default still names A4. The boolean keeps both texts
  // because only the inner line of its value was skipped.
  EXPECT_EQ(Controls(*doc),
            (Lines{"popup *QWPaper \"Paper\" visible parent=R flags=- one default=A4 items=[A5 \"A5\" \"a5\\n\"]",
                   "boolean *QWDuplex \"Duplex\" visible parent=R flags=- default=False true=\"On\" false=\"Off\""}));
  CNTL_TYPE type;
  auto* duplex = static_cast<PPDXBooleanControl*>(doc->GetControls()->Find("*QWDuplex", type, true));
  ASSERT_NE(duplex, nullptr);
  duplex->SetValue(true);
  EXPECT_EQ(ppdtest::PS(*duplex), "%%BeginFeature: *QWDuplex True\n<<\n>> setpagedevice\n%%EndFeature\n")
      << "the continuation line with the NUL byte is left out of the value";
}

// A file of a million lines that each hold a NUL byte (2 MB) keeps the
// first errors in full and only counts the rest, so it costs memory for its
// lines, not a record per fault; what follows the lines is still read, and
// a fatal error after them is kept and fails the PPD.
TEST(PPDParserControls, AMillionFaultyLinesKeepTheFirstErrorsAndCountTheRest) {
  constexpr int64_t kLines = 1000000;
  std::string nulLines;
  // Each faulty line is "\0\n", two bytes, so a million lines make 2,000,000 bytes, reserved up
  // front.
  nulLines.reserve(size_t(kLines) * 2);
  for (int64_t i = 0; i < kLines; ++i) nulLines.append("\0\n", 2);
  std::string twoDefaults = kColourMode;
  twoDefaults.insert(twoDefaults.find("*QWColorMode CMYK"), "*DefaultColorModel: Gray\n");
  // kept is how many errors are stored, and count is how many were met. Each NUL line adds one,
  // and each text after them adds four, as the same texts give four entries in OpenUIBlocks, so
  // count is 1,000,004 in both cases. The fatal error is stored beyond the cap, hence kKeptErrors
  // + 1.
  const struct {
    const char* name;
    std::string after;
    int32_t kept;
    int64_t count;
    bool valid;
  } cases[] = {
      {"a good control after them", kColourMode, PPDXErrors::kKeptErrors, kLines + 4, true},
      {"a fatal error after them", twoDefaults, PPDXErrors::kKeptErrors + 1, kLines + 4, false},
  };
  Texts texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = texts.Parse(PPD(nulLines + c.after), kKeepAll);
    PPDXErrors& errors = *doc->Errors();
    EXPECT_EQ(errors.Size(), c.kept);
    EXPECT_EQ(errors.Count(), c.count);
    EXPECT_EQ(doc->IsValidPPD(), c.valid);
    const Lines listed = Errors(*doc);
    ASSERT_EQ(listed.size(), size_t(c.kept));
    // A line holding only a NUL byte is recorded with no word. Both the first and the last entry
    // within the cap are such lines.
    EXPECT_EQ(listed.front(), "38");
    EXPECT_EQ(listed[size_t(PPDXErrors::kKeptErrors) - 1], "38");
    if (c.valid) {
      EXPECT_EQ(Controls(*doc), Lines{kColourModeControl});
    } else {
      EXPECT_EQ(listed.back(), "11 *QWColorMode fatal");
    }
  }
}

TEST(PPDParserControls, BooleanTextsAreConvertedLikeEveryOtherTranslation) {
  // A boolean's texts come out of the PPD's encoding as a pop-up item's
  // do: a hexadecimal run is decoded, and a byte above 0x7F switches the
  // converter to Mac OS Roman for that text and every later one.
  const std::string nao = "N\xE3o";
  Texts texts;
  // Traced through: "Sim<E9>" comes first, and its hex run gives byte E9, which ISO Latin 1 reads
  // as é, UTF-8 C3 A9. The raw byte E3 in "N\xE3o" then switches the converter, and Mac OS Roman
  // reads E3 as „, UTF-8 E2 80 9E. The staple item No comes after the switch, so its text matches
  // the false text.
  Document doc = texts.Parse(PPD("*LanguageVersion: Portuguese\n*LanguageEncoding: ISOLatin1\n" + kRollDown +
                                 "*%VEKFlags *QWDuplex\n*%VEKGroup *QWDuplex R\n"
                                 "*OpenUI *Duplex/Duplex: Boolean\n*DefaultQWDuplex: False\n"
                                 "*QWDuplex True/Sim<E9>: \"on\"\n*QWDuplex False/" + nao + ": \"off\"\n"
                                 "*CloseUI: *Duplex\n"
                                 "*%VEKFlags *QWStaple\n*%VEKGroup *QWStaple R\n"
                                 "*OpenUI *Staple/Staple: PickOne\n*DefaultQWStaple: No\n"
                                 "*QWStaple No/" + nao + ": \"no\"\n*QWStaple Yes/Sim<E9>: \"yes\"\n"
                                 "*CloseUI: *Staple\n"),
                             kKeepAll);
  EXPECT_TRUE(doc->IsValidPPD());
  CNTL_TYPE type;
  auto* duplex = static_cast<PPDXBooleanControl*>(doc->GetControls()->Find("*QWDuplex", type, true));
  auto* staple = static_cast<PPDXPopupControl*>(doc->GetControls()->Find("*QWStaple", type, true));
  ASSERT_NE(duplex, nullptr);
  ASSERT_NE(staple, nullptr);
  _PopupItem* no = staple->FirstItem();
  ASSERT_NE(no, nullptr);
  EXPECT_STREQ(duplex->TrueDisplayText(), "Sim\xC3\xA9") << "ISO Latin 1, before the switch";
  EXPECT_STREQ(duplex->FalseDisplayText(), "N\xE2\x80\x9Eo") << "Mac OS Roman, from this text on";
  EXPECT_STREQ(no->UserName(), duplex->FalseDisplayText());
}

TEST(PPDParserControls, PopupsFedByTheServer) {
  Texts texts;
  // TVPigmora is declared as a group name and made a roll-down under S, so the pop-up built below
  // can be placed in it. The boolean *QWB is there to show that reconciling a control that is not
  // a pop-up fails.
  Document doc = texts.Parse(PPD(kRollDown + "*%VEKGroupName TVPigmora/Colour: True\n"
                                             "*%VEKParent TVPigmora/S: True|Rolldown\n"
                                             "*%VEKFlags *QWB\n*%VEKGroup *QWB R\n*OpenUI *B/B: Boolean\n"
                                             "*DefaultQWB: True\n*CloseUI: *B\n"));
  PointerList items;
  items.PushBack(ppdtest::Item("A", "Alpha", "a"));
  items.PushBack(ppdtest::Item("B", "Beta", "b"));
  // The call takes the items out of the list and takes the default CString. With default "B" the
  // value is 2, the second item, so values count from 1.
  PPDXControl* made =
      doc->PPDCreatePopupMenu("TVPigmora", "*QWRGBOverrideBidi", "RGB", items, new CString("B"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(items.Empty());
  ASSERT_NE(made->GetParent(), nullptr);
  EXPECT_STREQ(made->GetParent()->Keyword(), "TVPigmora");
  auto* popup = dynamic_cast<PPDXPopupControl*>(made);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetValue(), 2);

  PointerList fresh;
  fresh.PushBack(ppdtest::Item("B", "Beta 2", "b2"));
  fresh.PushBack(ppdtest::Item("C", "Gamma", "c"));
  // Reconciling with the list B, C: B, still chosen, is now the first item, so the value becomes
  // 1. The item count follows the new list, and the name is replaced by the one passed.
  EXPECT_TRUE(doc->PPDReconcilePopupMenu("*QWRGBOverrideBidi", "RGB source", fresh, nullptr));
  EXPECT_EQ(popup->ItemCount(), 2);
  EXPECT_EQ(popup->GetValue(), 1) << "the user's choice stays chosen";
  EXPECT_STREQ(popup->UserName(), "RGB source");

  PointerList unused;
  unused.PushBack(ppdtest::Item("X", "X", "x"));
  // Reconciling fails for a boolean and for a keyword with no control, and the list is then left
  // untouched. The item stays owned here, so the test deletes it by hand.
  EXPECT_FALSE(doc->PPDReconcilePopupMenu("*QWB", "B", unused, nullptr)) << "a boolean";
  EXPECT_FALSE(doc->PPDReconcilePopupMenu("*QWNone", "B", unused, nullptr));
  EXPECT_EQ(unused.Size(), 1);
  delete static_cast<_PopupItem*>(unused.Back());
}

}  // namespace
