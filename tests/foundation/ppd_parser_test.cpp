// The PPD parser: a whole maker's PPD element by element, saving and
// rebuilding it, the header test, the structure keywords and their errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/fifo_watch.h"
#include "ppd/Constraints.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXShortcuts.h"
#include "platform/resources.h"
#include "ppd_parser_util.h"
#include "settings/Settings.h"

namespace {

using namespace ppdparse;
using Lines = std::vector<std::string>;

// The expected description of complete.ppd under kKeepNone: pages, the scroll pane and the
// roll-downs first, then the controls, in Describe's form. Other tests insert lines into this list
// or drop lines from it, so its order matters.
const Lines kCompleteModel = {
    "page QWPPLayout \"Layout\" visible parent=- print pane=QWCSLayout",
    "page QWPPQuality \"Quality\" visible parent=- print app pane=-",
    "scrollpane QWCSLayout \"Layout Pane\" visible parent=QWPPLayout",
    "rolldown QWRDFinish \"Finishing\" visible parent=QWCSLayout",
    "rolldown QWRDPaper \"Paper\" visible parent=QWCSLayout",
    "rolldown TVQWNotes \"Job Notes\" visible parent=QWCSLayout",
    "boolean *QWDuplex \"Two-Sided\" visible parent=QWRDFinish flags=Hidden|Expert| default=False "
    "true=\"On\" false=\"Off\"",
    "popup *QWMediaType \"Media Type\" visible parent=QWRDPaper flags=- one default=Plain items="
    "[Plain \"Plain Paper\" \"<</MediaType (Plain)>> setpagedevice\\n\" selected]"
    "[Glossy \"Glossy Paper\" \"<</MediaType (Glossy)>>\\nsetpagedevice\\n\"]"
    "[Transparency - \"<</MediaType (Transparency)>> setpagedevice\\n\"]",
    "popup *QWStaple \"Staple\" visible parent=QWRDFinish flags=- many default=None items="
    "[None \"None\" - selected][TopLeft \"Top Left\" \"1 staple\\n\"][TopRight \"Top Right\" \"2 staple\\n\"]",
    "range *QWGamma \"Gamma\" visible parent=QWRDPaper flags=- 10..30 step 1 default 18",
    "jobnote *QWAccount \"Account\" visible parent=TVQWNotes flags=- max=8 bits=0x40A default=\"12345678\"",
    "jobnote *QWUser \"User Name\" visible parent=TVQWNotes flags=- max=32 bits=0x2011 default=-",
    "jobnote *QWInstruc \"Instructions\" visible parent=TVQWNotes flags=- max=80 bits=0x40 default=-",
    "jobnote *QWPassword \"Password\" visible parent=TVQWNotes flags=- max=16 bits=0x8120 default=-",
    "special *QWServerQueue \"*QWServerQueue\" hidden parent=- flags=- value=\"print-queue-1\"",
};

TEST(PPDParser, TheCompleteFixtureElementByElement) {
  // kKeepNone parse of the fixture. It must pass the name check, be valid, and give no error at
  // all.
  Document doc = Open(Fixture("complete.ppd"), kKeepNone);
  ASSERT_TRUE(doc->IsValidPrinterName());
  EXPECT_TRUE(doc->IsValidPPD());
  EXPECT_EQ(Errors(*doc), Lines{});
  EXPECT_EQ(Describe(*doc), kCompleteModel);

  // The header values as read; "7.0 beta" keeps its inner blank.
  EXPECT_STREQ(doc->FormatVersion(), "4.3");
  EXPECT_STREQ(doc->FileVersion(), "1.2");
  EXPECT_STREQ(doc->PCFileName(), "VEKFULL.PPD");
  EXPECT_STREQ(doc->ModelName(), "Vek Full Test");
  EXPECT_STREQ(doc->LanguageVersion(), "English");
  EXPECT_STREQ(doc->LanguageEncoding(), "ISOLatin1");
  EXPECT_STREQ(doc->QWFileVersion(), "3.1");
  EXPECT_STREQ(doc->QWVersion(), "7.0 beta");
  EXPECT_NE(doc->Converter(), nullptr);

  // Both shortcuts resolve; only the pop-up is seen through the walk.
  ASSERT_NE(doc->GetShortcuts(), nullptr);
  EXPECT_EQ(doc->GetShortcuts()->Size(), 2);
  ASSERT_NE(doc->GetShortcuts()->First(), nullptr);
  EXPECT_STREQ(doc->GetShortcuts()->First()->Keyword(), "*QWMediaType");
  EXPECT_EQ(doc->GetShortcuts()->Next(), nullptr);

  // Two constraint lines under *QWDuplex and *QWMediaType, one requirement.
  ASSERT_NE(doc->Constraints(), nullptr);
  EXPECT_EQ(doc->Constraints()->size(), 2u);
  EXPECT_EQ(doc->Requirements()->size(), 1u);
  // Every control but the special option is in the keyword map, sorted.
  ASSERT_NE(doc->KeywordMap(), nullptr);
  EXPECT_TRUE(doc->KeywordMap()->Sorted());
  // The 8 entries are the boolean, the two pop-ups, the range and the four job notes. *QWAccount
  // sorts first among them.
  ASSERT_EQ(doc->KeywordMap()->size(), 8u);
  EXPECT_STREQ(doc->KeywordMap()->At(0)->first.get(), "*QWAccount");
}

TEST(PPDParser, HiddenAndOrphanedElementsAreKeptOnRequest) {
  // kKeepAll adds two elements. The hidden page QWPPService goes at index 2, after the two visible
  // pages. The plain group QWPlain goes at index 7, after the scroll pane and the three
  // roll-downs, which the page has moved one place down.
  Document doc = Open(Fixture("complete.ppd"), kKeepAll);
  EXPECT_TRUE(doc->IsValidPPD());
  EXPECT_EQ(Errors(*doc), Lines{});
  Lines expected = kCompleteModel;
  expected.insert(expected.begin() + 2, "page QWPPService \"Service\" hidden parent=- app pane=-");
  expected.insert(expected.begin() + 7, "group QWPlain \"Plain Group\" visible parent=-");
  EXPECT_EQ(Describe(*doc), expected);
}

TEST(PPDParser, SavingAndRebuildingGivesTheSameModel) {
  Document parsed = Open(Fixture("complete.ppd"), kKeepAll);
  Settings settings;
  // Save writes the model into Settings. The rebuilt document reads it back, given the fixture's
  // URL and the list of allowed file names.
  ASSERT_TRUE(parsed->Save(settings));
  URL url = URLOf(Fixture("complete.ppd"));
  Array names = Names({"VEKFULL.PPD"});
  Document rebuilt(new VEKPPD(settings, url.get(), names.get()));
  EXPECT_TRUE(rebuilt->IsValidPrinterName());
  EXPECT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(Errors(*rebuilt), Lines{});
  // Special options are not saved.
  Lines expected = Describe(*parsed);
  // The special option is the last line of the description, so pop_back removes exactly that line.
  expected.pop_back();
  EXPECT_EQ(Describe(*rebuilt), expected);
  EXPECT_STREQ(rebuilt->ModelName(), "Vek Full Test");
  EXPECT_STREQ(rebuilt->QWVersion(), "7.0 beta");
  // The converter and the constraints are not restored from the record; the shortcuts are.
  EXPECT_EQ(rebuilt->Converter(), nullptr);
  EXPECT_EQ(rebuilt->Constraints(), nullptr);
  ASSERT_NE(rebuilt->GetShortcuts(), nullptr);
  ASSERT_NE(rebuilt->GetShortcuts()->First(), nullptr);
  EXPECT_STREQ(rebuilt->GetShortcuts()->First()->Keyword(), "*QWMediaType");
  // The restored model counts its controls as they are, with their parents.
  EXPECT_EQ(rebuilt->GetControls()->PopupCount(), 2);

  // A record of another printer's PPD is refused by the name check.
  Array others = Names({"OTHER.PPD"});
  // Same settings, URL and file, but the list lacks VEKFULL.PPD. The check fails, and no controls
  // are built.
  Document refused(new VEKPPD(settings, url.get(), others.get()));
  EXPECT_FALSE(refused->IsValidPrinterName());
  EXPECT_EQ(refused->GetControls(), nullptr);
}

TEST(PPDParser, AHeaderValueOfBlanksIsSavedAsAnEmptyRecord) {
  // The value is present (read, stripped to nothing), so its record is
  // written; it reads back as absent.
  Texts texts;
  // Both values are only blanks. *LanguageEncoding does not appear at all.
  Document doc = texts.Parse(PPD("*LanguageVersion:   \n*%QWVersion:  \n"));
  ASSERT_STREQ(doc->LanguageVersion(), "");
  Settings settings;
  ASSERT_TRUE(doc->Save(settings));
  int32_t size = -1;
  // size starts at -1, so a Get that does not set it fails the check. A present record returns 0
  // with size 0 for both blank values, while the record never written returns nonzero.
  EXPECT_EQ(settings.Get(1000, 1006, nullptr, size), 0);
  EXPECT_EQ(size, 0);
  size = -1;
  EXPECT_EQ(settings.Get(2000, 2002, nullptr, size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_NE(settings.Get(1000, 1007, nullptr, size), 0) << "*LanguageEncoding was never read";
}

TEST(PPDParser, ASavedRecordWithoutItsHeaderIsNotAModel) {
  Document parsed = Open(Fixture("complete.ppd"), kKeepNone);
  Settings settings;
  ASSERT_TRUE(parsed->Save(settings));
  // The header record (1000, 1001) emptied: the model records are all there,
  // but nothing ties them to a checked PPD.
  ASSERT_EQ(settings.Add(1000, 1001, "", 0), noErr);
  URL url = URLOf(Fixture("complete.ppd"));
  // No names list, so only the record decides. With its header emptied, nothing validates and no
  // controls exist.
  Document doc(new VEKPPD(settings, url.get(), nullptr));
  EXPECT_FALSE(doc->IsValidPrinterName());
  EXPECT_FALSE(doc->IsValidPPD());
  EXPECT_EQ(doc->GetControls(), nullptr);
}

TEST(PPDParser, TheHeaderTest) {
  const Lines kValid = {"26", "27"};
  // A refused header gives a fatal error followed by three further entries, while a valid one
  // gives two.
  const Lines kFatal = {"28 fatal", "25", "26", "27"};
  // Accepted: exactly "4.3" in quotes after "*PPD-Adobe:", with a tab before it or blanks after
  // it. Refused: another version, no quotes, a lowercase keyword, or a blank inside the quotes.
  const struct {
    const char* first;
    bool valid;
    Lines errors;
  } kCases[] = {
      {"*PPD-Adobe: \"4.3\"", true, kValid},
      {"*PPD-Adobe:\t\"4.3\"  ", true, kValid},
      {"*PPD-Adobe: \"4.2\"", false, kFatal},
      {"*PPD-Adobe: 4.3", false, kFatal},
      {"*PPD-adobe: \"4.3\"", false, kFatal},
      {"*PPD-Adobe: \"4.3 \"", false, kFatal},
      // No token on the first line: no error and the lines are parsed, but
      // the document is never a valid PPD.
      {" *PPD-Adobe: \"4.3\"", false, kValid},
  };
  Texts texts;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first);
    // Each header is followed by one page line, so the error lists differ only by what the header
    // causes.
    Document doc = texts.Parse(std::string(c.first) + "\n*%VEKPropPage P/Page: True\n");
    EXPECT_EQ(doc->IsValidPPD(), c.valid);
    EXPECT_EQ(Errors(*doc), c.errors);
  }
}

TEST(PPDParser, FilesThatCannotBeRead) {
  Texts texts;
  // An empty file and a path with no file behind it give the same fatal list; ".missing" is
  // appended after Write, so that name was never written.
  Document empty = Open(texts.Write("", "empty.ppd"), kKeepNone);
  EXPECT_FALSE(empty->IsValidPPD());
  EXPECT_EQ(Errors(*empty), (Lines{"18 fatal", "25", "26", "27"}));
  Document missing = Open(texts.Write("", "x.ppd") + ".missing", kKeepNone);
  EXPECT_FALSE(missing->IsValidPPD());
  EXPECT_EQ(Errors(*missing), (Lines{"18 fatal", "25", "26", "27"}));
}

TEST(PPDParser, AFifoOrAFolderIsNoPPDAndIsNeverWaitedOn) {
  Texts texts;
  const std::string fifo = texts.Write("", "x.ppd") + ".fifo";
  {
    // FifoWatch makes a fifo at the path. Finish returns true when opening it waited for a writer,
    // so false means the parse, and then the name check, gave up without blocking.
    FifoWatch watch(fifo);
    ASSERT_TRUE(watch.Made());
    Document doc = Open(fifo, kKeepAll);
    EXPECT_FALSE(doc->IsValidPPD());
    EXPECT_EQ(Errors(*doc), (Lines{"18 fatal", "25", "26", "27"}));
    EXPECT_FALSE(watch.Finish()) << "parsing waited for a writer";
  }
  {
    // The name check reads the file before anything is parsed.
    FifoWatch watch(fifo);
    ASSERT_TRUE(watch.Made());
    Array names = Names({"VEKFULL.PPD"});
    Document doc = Open(fifo, kKeepAll, names.get());
    EXPECT_FALSE(doc->IsValidPrinterName());
    EXPECT_FALSE(watch.Finish()) << "the name check waited for a writer";
  }

  const std::string folder = texts.Write("", "y.ppd") + ".d";
  // A directory at the path is opened like a file and gives the same fatal list as an empty file.
  // It is removed afterwards.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  Document doc = Open(folder, kKeepAll);
  EXPECT_EQ(Errors(*doc), (Lines{"18 fatal", "25", "26", "27"}));
  rmdir(folder.c_str());
}

TEST(PPDParser, TheNameCheck) {
  const std::string path = Fixture("complete.ppd");
  // The names are compared with the name VEKFULL.PPD from complete.ppd, not with the path's own
  // name, and must match exactly: no longer name, no prefix, no other case. An empty list refuses.
  const struct {
    const char* name;
    std::vector<std::string> names;
    bool valid;
  } kCases[] = {
      {"listed", {"OTHER.PPD", "VEKFULL.PPD"}, true},
      {"not listed", {"OTHER.PPD"}, false},
      {"empty list", {}, false},
      {"a longer name is not the same name", {"VEKFULL.PPDX"}, false},
      {"a part of the name is not the name", {"VEKFULL"}, false},
      {"case counts", {"vekfull.ppd"}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Array names = Names(c.names);
    Document doc = Open(path, kKeepNone, names.get());
    EXPECT_EQ(doc->IsValidPrinterName(), c.valid);
    // A document that fails the check is neither built nor parsed.
    EXPECT_EQ(doc->GetControls() != nullptr, c.valid);
    EXPECT_EQ(doc->IsValidPPD(), c.valid);
  }
  // With no list at all there is nothing to compare, and the document passes the check.
  Document unlisted = Open(path, kKeepNone, nullptr);
  EXPECT_TRUE(unlisted->IsValidPrinterName());
  URL url = URLOf(path);
  // ValidateFileName passes with no list, and passes with a list naming VEKFULL.PPD. Since the
  // name is read from the file, a path with no file behind it fails even with that list.
  EXPECT_TRUE(PPDX::ValidateFileName(url.get(), nullptr, nullptr));
  Array listed = Names({"VEKFULL.PPD"});
  EXPECT_TRUE(PPDX::ValidateFileName(url.get(), listed.get(), nullptr));
  URL missing = URLOf(path + ".missing");
  EXPECT_FALSE(PPDX::ValidateFileName(missing.get(), listed.get(), nullptr));
}

TEST(PPDParser, ReferenceCounting) {
  // release() takes the document from its owner, so the count is driven by hand. Two Retains give
  // 2, the first Release leaves the document alive (false), and the second deletes it (true).
  VEKPPD* doc = Open(Fixture("complete.ppd"), kKeepNone).release();
  doc->Retain();
  doc->Retain();
  EXPECT_EQ(doc->RetainCount(), 2);
  EXPECT_FALSE(doc->Release());
  EXPECT_TRUE(doc->Release()) << "a count that falls to 0 deletes the document";
  // The creator's reference is not in the count, so a single Release on a fresh document deletes
  // it.
  VEKPPD* never = Open(Fixture("complete.ppd"), kKeepNone).release();
  EXPECT_TRUE(never->Release()) << "the creator's reference is not counted";
}

TEST(PPDParser, ParsingAgainLeavesNoConstraintStringsBehind) {
  {
    // While the parsed document lives, gConstraintStrings exists and holds *QWDuplex at index 3
    // for this fixture. When the document is destroyed at the end of the block, the pointer is
    // back to null.
    Document first = Open(Fixture("complete.ppd"), kKeepNone);
    ASSERT_NE(gConstraintStrings, nullptr);
    EXPECT_EQ(gConstraintStrings->Find("*QWDuplex"), 3);
  }
  EXPECT_EQ(gConstraintStrings, nullptr);
}

TEST(PPDParser, StructureKeywords) {
  // Every case must give a valid PPD, so these errors never stop the parse. "a page twice" keeps
  // the first translation. In "scroll pane and roll-down", the order of a parent's flag words does
  // not matter.
  const struct {
    const char* name;
    std::string body;
    _PARSE_OPTIONS_ options;
    Lines model;
    Lines errors;
  } kCases[] = {
      {"page flags", "*%VEKPropPage QWPPLayout/Layout: Prop|True\n", kKeepNone,
       {"page QWPPLayout \"Layout\" visible parent=- print pane=-"}, {"26", "27"}},
      {"a page without True is dropped", "*%VEKPropPage P/Page: App\n", kKeepNone, {}, {"25", "26", "27"}},
      {"or kept hidden", "*%VEKPropPage P/Page: App\n", kKeepAll,
       {"page P \"Page\" hidden parent=- app pane=-"}, {"26", "27"}},
      {"a page twice", "*%VEKPropPage P/Page: True\n*%VEKPropPage P/Again: True\n", kKeepNone,
       {"page P \"Page\" visible parent=- print app pane=-"}, {"23", "26", "27"}},
      {"a page without keyword", "*%VEKPropPage /Page: True\n", kKeepNone, {}, {"4", "25", "26", "27"}},
      {"a page without translation", "*%VEKPropPage P\n", kKeepNone, {}, {"25", "26", "27"}},
      {"a parent before its group name does nothing",
       "*%VEKPropPage P/Page: True\n*%VEKParent QWCSFoo/P: True|Scrollpane\n"
       "*%VEKGroupName QWCSFoo/Foo: True\n",
       kKeepNone, {"page P \"Page\" visible parent=- print app pane=-"}, {"26", "27"}},
      {"scroll pane and roll-down",
       "*%VEKPropPage P/Page: True\n*%VEKGroupName S/Pane: True\n*%VEKGroupName R/Roll: True\n"
       "*%VEKParent S/P: True|Scrollpane\n*%VEKParent R/S: Scrollpane|Rolldown|True\n",
       kKeepNone,
       {"page P \"Page\" visible parent=- print app pane=S", "scrollpane S \"Pane\" visible parent=P",
        "rolldown R \"Roll\" visible parent=S"},
       {"27"}},
      {"a roll-down under a plain group",
       "*%VEKGroupName G/Group: True\n*%VEKGroupName R/Roll: True\n*%VEKFlags *C\n"
       "*%VEKGroup *C G/Group\n*%VEKJobNote *C/Note: 10\n*%VEKParent R/G: True|Rolldown\n",
       kKeepNone,
       {"group G \"Group\" visible parent=-",
        "jobnote *C \"Note\" visible parent=- flags=- max=10 bits=0x0 default=-"},
       {"14 G", "25"}},
      {"a scroll pane without its page",
       "*%VEKGroupName S/Pane: True\n*%VEKParent S/Nowhere: True|Scrollpane\n", kKeepNone, {},
       {"14 Nowhere", "25", "26", "27"}},
      {"parent lines without names", "*%VEKParent\n*%VEKParent Child\n", kKeepNone, {},
       {"15", "15 Child", "25", "26", "27"}},
      // The words end at the first empty one: "|True" after the colon holds
      // none, and "Prop" after "||" is never read.
      {"flag words end at an empty word",
       "*%VEKPropPage P/Page:|True\n*%VEKPropPage Q/Q: True||Prop\n", kKeepAll,
       {"page P \"Page\" hidden parent=- print app pane=-", "page Q \"Q\" visible parent=- print app pane=-"},
       {"26", "27"}},
      {"so does a parent's", "*%VEKPropPage P/Page: True\n*%VEKGroupName S/Pane: True\n"
                             "*%VEKParent S/P: True||Scrollpane\n",
       kKeepNone, {"page P \"Page\" visible parent=- print app pane=-"}, {"26", "27"}},
      {"a group name without keyword, and twice",
       "*%VEKGroupName /X: True\n*%VEKGroupName G/G1: True\n*%VEKGroupName G/G2: True\n", kKeepAll,
       {"group G \"G1\" visible parent=-"}, {"12", "25", "27"}},
      {"a group name that became a group is a duplicate",
       "*%VEKGroupName G/G1: True\n*%VEKFlags *C\n*%VEKGroup *C G/x\n*%VEKJobNote *C/Note: 1\n"
       "*%VEKGroupName G/G2: True\n",
       kKeepNone,
       {"group G \"G1\" visible parent=-", "jobnote *C \"Note\" visible parent=- flags=- max=1 bits=0x0 default=-"},
       {"23 G", "25"}},
      // Declared again after their parent lines made them: a duplicate each.
      // A name declared again before that keeps its first translation.
      {"group names of a scroll pane and a roll-down made",
       "*%VEKPropPage P/Page: True\n*%VEKGroupName S/Pane: True\n*%VEKGroupName R/Roll: True\n"
       "*%VEKGroupName R/Roll again: True\n*%VEKParent S/P: True|Scrollpane\n*%VEKParent R/S: True|Rolldown\n"
       "*%VEKGroupName S/Pane again: True\n*%VEKGroupName R/Roll again: True\n",
       kKeepNone,
       {"page P \"Page\" visible parent=- print app pane=S", "scrollpane S \"Pane\" visible parent=P",
        "rolldown R \"Roll\" visible parent=S"},
       {"23 S", "23 R", "27"}},
      {"a group name of the InstallableOptions roll-down",
       "*OpenGroup: InstallableOptions/Options Installed\n*CloseGroup: InstallableOptions\n"
       "*%VEKGroupName InstallableOptions/Again: True\n",
       kKeepAll, {"rolldown InstallableOptions \"Options Installed\" visible parent=-"},
       {"23 InstallableOptions", "25", "27"}},
      {"InstallableOptions",
       "*OpenGroup: InstallableOptions/Options Installed\n*%VEKFlags *QWTray\n*OpenUI *Tray/Tray: Boolean\n"
       "*DefaultQWTray: True\n*QWTray True/Yes: \"\"\n*CloseUI: *Tray\n*CloseGroup: InstallableOptions\n"
       "*%VEKFlags *QWOut\n*OpenUI *Out/Out: Boolean\n*DefaultQWOut: True\n*CloseUI: *Out\n",
       kKeepAll,
       {"rolldown InstallableOptions \"Options Installed\" visible parent=-",
        "boolean *QWTray \"Tray\" visible parent=InstallableOptions flags=- default=True true=\"Yes\" false=-",
        "boolean *QWOut \"Out\" visible parent=- flags=- default=True true=- false=-"},
       {"29 *QWOut", "25"}},
  };
  Texts texts;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Document doc = texts.Parse(PPD(c.body), c.options);
    EXPECT_EQ(Describe(*doc), c.model);
    EXPECT_EQ(Errors(*doc), c.errors);
    EXPECT_TRUE(doc->IsValidPPD());
  }
}

// Every file of fixtures/ppd/cases states, in its comment lines, the parse
// options ("all" or "none") and the errors it must give, in order.
TEST(PPDParser, EveryCaseFixtureGivesItsErrors) {
  // The files are sorted so the cases run in a fixed order. At least 30 must be found, so an empty
  // or wrong folder fails here.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Fixture("cases")))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    std::string line, options, errors;
    // Every line is scanned, and a later options or errors line replaces an earlier one. The two
    // prefixes are 12 and 11 characters, so substr keeps only what follows them.
    while (std::getline(in, line)) {
      if (line.rfind("*% options: ", 0) == 0) options = line.substr(12);
      if (line.rfind("*% errors: ", 0) == 0) errors = line.substr(11);
    }
    Lines expected;
    // Splits on " | ": "23 G | 25" gives "23 G" and "25". When no bar is left, find gives npos,
    // substr takes the rest, and start becomes npos, which ends the loop. "-" means no errors, and
    // a file without an errors line also expects none.
    for (size_t start = 0; errors != "-" && start < errors.size();) {
      size_t bar = errors.find(" | ", start);
      expected.push_back(errors.substr(start, bar - start));
      start = bar == std::string::npos ? bar : bar + 3;
    }
    // Any options value other than "all", including a missing one, parses with kKeepNone.
    Document doc = Open(path, options == "all" ? kKeepAll : kKeepNone);
    EXPECT_EQ(Errors(*doc), expected);
  }
}

// The demo's PPD, as the panes open it.
TEST(PPDParser, TheExamplePPDParsesWithoutFindings) {
  // The example PPD lies two folders above VEK_FIXTURES, outside the fixtures. It must pass the
  // name check, parse without errors, and give 11 pop-ups and one boolean in TVPigmora and 6 job
  // notes overall.
  const std::string path = std::string(VEK_FIXTURES) + "/../../examples/ppd/TRV9000.PPD";
  Array names = Names({"TRV9000.PPD"});
  Document doc = Open(path, kKeepAll, names.get());
  EXPECT_TRUE(doc->IsValidPrinterName());
  EXPECT_TRUE(doc->IsValidPPD());
  EXPECT_EQ(Errors(*doc), Lines{});
  ASSERT_NE(doc->GetGroups(), nullptr);
  auto* colour = dynamic_cast<PPDXRollDown*>(doc->GetGroups()->Find("TVPigmora", true));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Controls()->PopupCount(), 11);
  EXPECT_EQ(colour->Controls()->BooleanCount(), 1);
  EXPECT_EQ(doc->GetControls()->JobNoteCount(), 6);
}

TEST(PPDParser, ErrorsCarryTheirTextsFromTheStringList) {
  CFBundleRef bundle = nullptr;
  {
    std::string path = Fixture("PPDErrors.bundle");
    URL url = URLOf(path);
    // The URL lives only inside the block. The bundle is created from it there and used
    // afterwards.
    bundle = CFBundleCreate(nullptr, url.get());
  }
  ASSERT_NE(bundle, nullptr);
  ResFileRefNum before = CurResFile();
  // Opening the bundle's resource map makes it current, so the version error this parse raises
  // takes its text from the bundle's string list. The previous resource file is restored and the
  // map closed before the checks run.
  ResFileRefNum map = CFBundleOpenBundleResourceMap(bundle);
  ASSERT_NE(map, -1);
  Texts texts;
  Document doc = texts.Parse("*PPD-Adobe: \"4.0\"\n");
  UseResFile(before);
  CFBundleCloseBundleResourceMap(bundle, map);
  CFRelease(bundle);
  ASSERT_NE(doc->Errors()->First(), nullptr);
  EXPECT_STREQ(doc->Errors()->First()->Description(), "The file is not a PPD file of version 4.3.");
  // Outside the bundle's resources the texts stay empty.
  Document plain = texts.Parse("*PPD-Adobe: \"4.0\"\n");
  EXPECT_TRUE(plain->Errors()->First()->Description().Empty());
}

}  // namespace
