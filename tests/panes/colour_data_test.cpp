// The colour pane's data: the PPD check, the colour mode and its ticket
// item, the injection entries and their order, the summary lines and the
// printer address list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "ExpertColorFeatures.h"
#include "PigmoraData.h"
#include "colour_test_util.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "printers/VEKMeltrinPrinterPList.h"
#include "ticket/VEKJobTicket.h"

namespace {

using namespace colour_test;

// The example printer's PPD, read in place, is used by the test that checks every colour setting
// it writes.
const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
// The two options carry different code, so the emitted block shows which option was selected.
const std::vector<Option> kOnOff = {{"On", "On", "/x true def"}, {"Off", "Off", "/x false def"}};

// Write wraps the body in a complete colour-pane PPD and stores it under the given file name
// through models. Members are destroyed in reverse order, so models goes before home and folder.
class ColourData : public ::testing::Test {
 protected:
  std::string Write(const std::string& body, const std::string& name = "colour.ppd") {
    return models.Write(ColourPPD(body), name);
  }
  TempFolder folder;
  TempHome home;
  Models models;
};

// The exact text of one feature injection entry. Empty code leaves an empty line:
// Block("*QWColorMode", "QWColorModeDEF", "") ends in "QWColorModeDEF\n\n%%EndFeature\n".
std::string Block(const std::string& keyword, const std::string& option, const std::string& code) {
  return "%%BeginFeature: " + keyword + " " + option + "\n" + code + "\n%%EndFeature\n";
}

// The summary as the pane object collects it: title=value lines, with "-"
// after a disabled item's line.
std::vector<std::string> Summary(PigmoraData& data) {
  std::vector<std::string> lines;
  for (;;) {
    // Each line gets fresh strings, so text from an earlier line cannot leak into the next.
    Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
    bool enabled = true;
    // A false return ends the walk. The cap of 100 lines stops a walk that never ends from hanging
    // the test.
    if (!data.GetSummaryLine(title, value, enabled)) break;
    lines.push_back(utf8(title) + "=" + utf8(value) + (enabled ? "" : " -"));
    if (lines.size() > 100) break;
  }
  return lines;
}

TEST_F(ColourData, TheColourModePopUpDecidesWhetherThePaneApplies) {
  struct Case {
    std::string name;
    std::vector<Option> items;
    bool valid;
  } cases[] = {
      {"standard, gray and default",
       {{"CMYK", "Colour", ""}, {"GRAY", "Grey", ""}, {"QWColorModeDEF", "Def", ""}},
       true},
      {"all four", {{"CMYK", "Colour", ""}, {"Grayscale", "Grey", ""}, {"Expert", "Expert", ""}}, true},
      {"another keyword", {{"CMYK", "Colour", ""}, {"Grayscale", "Grey", ""}, {"Sepia", "Sepia", ""}}, false},
      {"standard only", {{"CMYK", "Colour", ""}}, false},
      {"no grayscale", {{"CMYK", "Colour", ""}, {"Expert", "Expert", ""}}, false},
      {"grayscale without name", {{"CMYK", "Colour", ""}, {"Grayscale", "", ""}}, false},
  };
  // The valid cases pair "CMYK" with a named grayscale option ("GRAY" or "Grayscale") and, besides
  // those, only the default or "Expert" option. A third keyword such as "Sepia", a missing
  // grayscale option, or a grayscale option without a name all make the data invalid.
  for (const Case& c : cases) {
    ColourSession dialog(Write(PopupDecl("*QWColorMode", "Colour Mode", c.items, "CMYK") +
                               PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
    ASSERT_TRUE(dialog.model) << c.name;
    auto data = dialog.Data();
    EXPECT_EQ(data->IsValid(), c.valid) << c.name;
  }
}

TEST_F(ColourData, ThePaneNeedsTheScrollPaneAndTheColourRollDown) {
  const std::string controls = ColorMode() + PopupDecl("*QWPureBlack", "Black", kOnOff, "On");
  // The roll-down is a scroll pane.
  ColourSession scroll(models.Write(ColourPPD(controls, "Scrollpane"), "scroll.ppd"));
  EXPECT_FALSE(scroll.Data()->IsValid());
  // The printer's page has another keyword.
  std::string page = ColourPPD(controls);
  // "QWPPTorvoPrint" is 14 characters and "QWCSTorvoPrint/QWPPTorvoPrint" is 29. Both references
  // are renamed together so only the page keyword differs.
  page.replace(page.find("QWPPTorvoPrint/"), 14, "QWPPOtherPrint");
  page.replace(page.find("QWCSTorvoPrint/QWPPTorvoPrint"), 29, "QWCSTorvoPrint/QWPPOtherPrint");
  ColourSession other(models.Write(page, "page.ppd"));
  EXPECT_FALSE(other.Data()->IsValid());
  // No colour mode at all.
  ColourSession none(Write(PopupDecl("*QWPureBlack", "Black", kOnOff, "On"), "none.ppd"));
  EXPECT_FALSE(none.Data()->IsValid());
  // No model.
  VEKJobTicket* job = &none.job;
  // Data built without a model is invalid and has no colour features.
  PigmoraData nothing(none.session, nullptr, *job, false, nullptr);
  EXPECT_FALSE(nothing.IsValid());
  EXPECT_EQ(nothing.GetColorFeatures(), nullptr);
}

TEST_F(ColourData, SetColorModeSelectsThePPDsSpelling) {
  ColourSession dialog(Write(
      PopupDecl("*QWColorMode", "Colour Mode",
                {{"QWColorModeDEF", "Default", ""}, {"CMYK", "Colour", ""}, {"GRAY", "Grey", ""}}, "QWColorModeDEF") +
      PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
  auto data = dialog.Data();
  ASSERT_TRUE(data->IsValid());
  EXPECT_STREQ(data->GrayscaleKeyword(), "GRAY");
  EXPECT_STREQ(data->DefaultName(), "Default");
  EXPECT_TRUE(data->ExpertKeyword().Empty());
  char keyword[32] = "";
  // The return value is the 1-based position of the selected option, and its keyword is copied.
  // Here the default is 1, CMYK is 2 and GRAY is 3.
  EXPECT_EQ(data->GetColorModeValueKeyword(keyword, sizeof keyword), 1);
  EXPECT_STREQ(keyword, "QWColorModeDEF");
  data->SetColorMode(PigmoraData::kGrayscaleColorMode);
  EXPECT_EQ(data->GetColorModeValueKeyword(keyword, sizeof keyword), 3);
  EXPECT_STREQ(keyword, "GRAY");
  data->SetColorMode(PigmoraData::kExpertColorMode);
  EXPECT_EQ(data->GetColorModeValueKeyword(keyword, sizeof keyword), 2) << "no expert item: standard colour";
  // An unknown mode number leaves standard colour (2) selected.
  data->SetColorMode(7);
  EXPECT_EQ(data->GetColorModeControl()->GetValue(), 2);
  data->GetColorModeControl()->SetValue(0);
  strcpy(keyword, "kept");
  // With nothing selected the result is 0 and the caller's buffer is left as it was.
  EXPECT_EQ(data->GetColorModeValueKeyword(keyword, sizeof keyword), 0);
  EXPECT_STREQ(keyword, "kept");
}

// The ticket key is the bundle ID plus ".ColorMode". The mode reads -1 until a value with a title
// is set, and a null title is ignored. Greyscale is stored as 3, and a later pane of the same
// session reads that 3 back.
TEST_F(ColourData, TheColourModeIsKeptInTheTicket) {
  const std::string ppd = Write(ColorMode() + PopupDecl("*QWPureBlack", "Black", kOnOff, "On"));
  ColourSession dialog(ppd);
  CFOwned<CFMutableStringRef> key(CreateClientIdentifier(CFSTR(".ColorMode")));
  {
    auto data = dialog.Data();
    int32_t mode = 0;
    data->GetColorModeValue(mode);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(data->SaveSettingsToJobTicket(&dialog.settings, GetBundleID()), noErr);
    long stored = 0;
    EXPECT_NE(dialog.settings.GetInt(key.get(), stored), noErr) << "nothing is written before a mode is set";
    data->SetColorModeValue(nullptr, 2);
    data->GetColorModeValue(mode);
    EXPECT_EQ(mode, -1);
    data->SetColorModeValue(CFSTR("Greyscale"), PigmoraData::kGrayscaleMode);
    EXPECT_EQ(data->SaveSettingsToJobTicket(&dialog.settings, GetBundleID()), noErr);
    EXPECT_EQ(dialog.settings.GetInt(key.get(), stored), noErr);
    EXPECT_EQ(stored, 3);
  }
  EXPECT_EQ(utf8(key.get()), utf8(GetBundleID()) + ".ColorMode");
  // The next pane of the session takes it back.
  auto again = dialog.Data();
  int32_t mode = 0;
  again->GetColorModeValue(mode);
  EXPECT_EQ(mode, 3);
}

// All suppression entries (site -9) come before all feature entries (site 81), and each group
// follows the controls' order in the PPD.
TEST_F(ColourData, InjectionEntriesComeSuppressionsFirstInTheirOrder) {
  ColourSession dialog(Write(ColorMode() +
                             PopupDecl("*QWBrightness", "Brightness", {{"Normal", "Normal", "/B 0 def"}}, "Normal") +
                             PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", "/S (O) def"}}, "Output") +
                             PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
  auto data = dialog.Data();
  ASSERT_TRUE(data->IsValid());
  ASSERT_EQ(dialog.Sync(*data), noErr);
  EXPECT_EQ(dialog.Entries(), (std::vector<std::string>{
                                  "-9: *QWColorMode",
                                  "-9: *QWBrightness",
                                  "-9: *QWRGBSep",
                                  "-9: *QWPureBlack",
                                  "81: " + Block("*QWColorMode", "QWColorModeDEF", ""),
                                  "81: " + Block("*QWBrightness", "Normal", "/B 0 def"),
                                  "81: " + Block("*QWRGBSep", "Output", "/S (O) def"),
                                  "81: " + Block("*QWPureBlack", "On", "/x true def"),
                              }));
}

// With no option selected, the separation keeps its suppression entry but gets no feature block.
// The entries are 3 suppressions and 2 features.
TEST_F(ColourData, AnExpertItemWithoutPostScriptKeepsOnlyItsSuppression) {
  // The separation pop-up has no default: nothing is selected.
  ColourSession dialog(Write(ColorMode() + PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", "/S def"}}, "") +
                             PopupDecl("*QWPureBlack", "Black", kOnOff, "Off")));
  auto data = dialog.Data();
  ASSERT_TRUE(data->IsValid());
  ASSERT_EQ(dialog.Sync(*data), noErr);
  EXPECT_EQ(dialog.Entries(), (std::vector<std::string>{
                                  "-9: *QWColorMode",
                                  "-9: *QWRGBSep",
                                  "-9: *QWPureBlack",
                                  "81: " + Block("*QWColorMode", "QWColorModeDEF", ""),
                                  "81: " + Block("*QWPureBlack", "Off", "/x false def"),
                              }))
      << "no pane items: the pane steps add nothing";
}

TEST_F(ColourData, ALongExpertPostScriptIsOneEntry) {
  std::string code;
  // 20 lines of about 90 bytes each; the trailing newline is removed because Block adds its own.
  for (int i = 0; i < 20; ++i) code += "/QWLong" + std::to_string(i) + " (" + std::string(70, 'x') + ") def\n";
  code.pop_back();
  ColourSession dialog(Write(ColorMode() + PopupDecl("*QWPureBlack", "Black", {{"On", "On", code}}, "On")));
  auto data = dialog.Data();
  ASSERT_EQ(dialog.Sync(*data), noErr);
  const std::vector<std::string> entries = dialog.Entries();
  // Two suppressions plus two features: the long code stays in a single feature entry of more than
  // 1500 bytes instead of being split.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3], "81: " + Block("*QWPureBlack", "On", code));
  EXPECT_GT(entries[3].size(), 1500u);
}

TEST_F(ColourData, AFeatureThatCannotBeAddedFailsTheOutput) {
  ColourSession dialog(Write(ColorMode() + PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
  auto data = dialog.Data();
  // The injection list takes two more fragments: both suppression entries
  // go in, the colour mode's feature entry does not.
  unsigned char byte = 'x';
  // Leaves room for two fragments. The two suppressions take them, the colour mode's feature
  // cannot be added, and the output fails with paramErr while the list stays full.
  for (CFIndex i = 0; i < kInjectMaxFragments - 2; ++i) ASSERT_TRUE(dialog.job.Add(kInjectSiteFeature, &byte, 1));
  EXPECT_EQ(data->OutPostscriptData(dialog.job), paramErr);
  EXPECT_EQ(dialog.job.GetCount(), kInjectMaxFragments);
}

// No lines come until both the print-mode title and the colour-mode text are set, and the print
// mode is always the first line. A disabled item is marked " -", and an item with nothing selected
// is skipped.
TEST_F(ColourData, TheSummaryGivesTheSameLinesEveryTime) {
  ColourSession dialog(Write(ColorMode() +
                             PopupDecl("*QWBrightness", "Brightness", {{"Normal", "Normal", ""}}, "Normal") +
                             BooleanDecl("*QWImageSmooth", "Smoothing", true) +
                             PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", ""}}, "") +
                             PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
  auto data = dialog.Data();
  EXPECT_EQ(Summary(*data), std::vector<std::string>{}) << "no print-mode title yet";
  data->SetPrintModeTitle(CFSTR("Print Mode"));
  EXPECT_EQ(Summary(*data), std::vector<std::string>{}) << "no colour-mode text yet";
  data->SetColorModeValue(CFSTR("Standard Color"), PigmoraData::kStandardMode);
  data->GetColorFeatures()->getExpertColorFeatures()->findByKeyword("*QWPureBlack")->setFeatureDisabled();
  const std::vector<std::string> expected = {"Print Mode=Standard Color", "Brightness=Normal", "Smoothing=On",
                                             "Black=On -"};
  EXPECT_EQ(Summary(*data), expected) << "the separation, with nothing selected, gives no line";
  EXPECT_EQ(Summary(*data), expected);
  // A walk left half-way does not shorten the next one.
  Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
  bool enabled = true;
  // These two calls take "Print Mode" and "Brightness", and NextPigmoraItem then steps past
  // Smoothing. The next walk returns only Black, and the walk after that starts again from the
  // top.
  ASSERT_TRUE(data->GetSummaryLine(title, value, enabled));
  ASSERT_TRUE(data->GetSummaryLine(title, value, enabled));
  data->GetColorFeatures()->NextPigmoraItem();
  EXPECT_EQ(Summary(*data), std::vector<std::string>{"Black=On -"}) << "the rest of that walk, moved on by one";
  EXPECT_EQ(Summary(*data), expected);
}

TEST_F(ColourData, TheExamplePrinterWritesEveryColourSetting) {
  ColourSession dialog(kExamplePPD);
  ASSERT_TRUE(dialog.model);
  auto data = dialog.Data();
  ASSERT_TRUE(data->IsValid());
  ExpertColorFeatures* features = data->GetColorFeatures();
  ASSERT_NE(features->getExpertColorFeatures(), nullptr);
  // The example PPD splits its colour controls into 2 pane features and 9 expert features.
  EXPECT_EQ(Keywords(*features->getPigmoraPaneFeatures()),
            (std::vector<std::string>{"*QWBrightness", "*QWImageSmooth"}));
  EXPECT_EQ(Keywords(*features->getExpertColorFeatures()),
            (std::vector<std::string>{"*QWRGBOverride", "*QWColorRendDict", "*QWSimulation", "*QWOutProfile",
                                      "*QWRGBSep", "*QWPureBlack", "*QWBlkOverprint", "*QWRGBOtherGamma",
                                      "*QWRGBOtherWtPt"}));
  data->SetColorMode(PigmoraData::kGrayscaleColorMode);
  data->SetColorModeValue(CFSTR("Grayscale"), PigmoraData::kGrayscaleMode);
  ASSERT_EQ(dialog.Sync(*data), noErr);
  const std::vector<std::string> entries = dialog.Entries();
  // 1 colour mode + 2 pane + 9 expert = 12 controls, each with a suppression and a feature entry:
  // 24 in all. Index 12 is the colour mode's block, 14 is Smoothing's (after Brightness at 13),
  // and 23 is the last expert control's.
  ASSERT_EQ(entries.size(), 24u);
  std::string sites;
  for (const std::string& e : entries) sites += e.substr(0, e.find(':')) + " ";
  EXPECT_EQ(sites, "-9 -9 -9 -9 -9 -9 -9 -9 -9 -9 -9 -9 81 81 81 81 81 81 81 81 81 81 81 81 ");
  EXPECT_EQ(entries[0], "-9: *QWColorMode");
  EXPECT_EQ(entries[12],
            "81: " + Block("*QWColorMode", "Grayscale", "<</ProcessColorModel /DeviceGray>> setpagedevice"));
  EXPECT_EQ(entries[14], "81: " + Block("*QWImageSmooth", "False", "/QWSmooth false def"));
  EXPECT_EQ(entries[23], "81: " + Block("*QWRGBOtherWtPt", "D65", "/QWWhite (D65) def"));
  long mode = 0;
  CFOwned<CFMutableStringRef> key(CreateClientIdentifier(CFSTR(".ColorMode")));
  // Syncing also writes the grayscale mode, 3, to the ticket settings.
  EXPECT_EQ(dialog.settings.GetInt(key.get(), mode), noErr);
  EXPECT_EQ(mode, 3);
}

// With no list entry, both lookups give null and leave the two-way flag as it was. Turning the IP
// switch on alone creates no entry.
TEST_F(ColourData, ThePrinterAddressComesFromThePreferencesList) {
  ColourSession dialog(Write(ColorMode() + PopupDecl("*QWPureBlack", "Black", kOnOff, "On")), "Office");
  auto data = dialog.Data();
  EXPECT_EQ(data->GetPrinterAddress(), nullptr);
  bool twoWay = true;
  EXPECT_EQ(data->GetMeltrinPrinterAddress(CFSTR("Office"), &twoWay), nullptr);
  EXPECT_TRUE(twoWay) << "untouched without an entry";

  data->SetIPAddressEnabled(true);
  EXPECT_EQ(VEKMeltrinPrinterPList().Find(CFSTR("Office")), nullptr) << "no entry is made for the switch alone";

  CString address("10.0.0.7");
  // A null name stores the address under the pane's own printer, "Office". The saved list then
  // finds it under "office" too, so the lookup ignores case.
  EXPECT_TRUE(data->SetMeltrinPrinterAddress(nullptr, &address, false));
  data->SetIPAddressEnabled(true);
  {
    VEKMeltrinPrinterPList saved;
    EXPECT_EQ(utf8(saved.Find(CFSTR("office"))), "10.0.0.7");
    EXPECT_TRUE(saved.getIPEnabled(CFSTR("Office")));
  }
  // A new pane reads the list when its data is built.
  auto again = dialog.Data();
  EXPECT_EQ(utf8(again->GetPrinterAddress()), "10.0.0.7");
  EXPECT_EQ(utf8(again->GetMeltrinPrinterAddress(again->GetPrinterName(), &twoWay)), "10.0.0.7");
  EXPECT_TRUE(twoWay);
  CString other("Lab");
  CString host("printserver.example");
  EXPECT_TRUE(again->SetMeltrinPrinterAddress(&other, &host, true));
  // "Lab" is still found after the reset, so the entry set just before it survives the reset.
  EXPECT_TRUE(again->ResetMeltrinPrinterList());
  EXPECT_EQ(utf8(again->GetMeltrinPrinterAddress(CFSTR("Lab"), nullptr)), "printserver.example");
}

}  // namespace
