// The expert-colour dialog over a PPD's expert items, driven as a user
// drives it: its window and controls, the options that depend on one
// another, OK, Cancel and Defaults, the custom-RGB dialog, error texts, and
// an item list dropped when a fetch starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PigmoraErrors.h"
#include "PigmoraText.h"
#include "UI_CustomRGBDialog.h"
#include "colour_dialog_test_util.h"

namespace {

using namespace colour_dialog_test;

std::string TitleOf(WindowRef window, OSType signature, SInt32 id) {
  ControlRef control = ControlOf(window, signature, id);
  return control ? headless::StateOf(control).title : "<none>";
}

// Like TitleOf but returns the control's text, where captions and labels keep their words; buttons
// keep theirs in the title.
std::string TextOf(WindowRef window, OSType signature, SInt32 id) {
  ControlRef control = ControlOf(window, signature, id);
  return control ? headless::StateOf(control).text : "<none>";
}

// Checks the built window's name, title and hidden state, then looks up every control id the
// dialog uses, both titles and buttons.
TEST_F(ExpertDialogTest, TheWindowHasEveryControlTheDialogNames) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  WindowRef sheet = expert.window();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(headless::WindowName(sheet), "PigmoraUI");
  EXPECT_EQ(headless::WindowTitle(sheet), "Expert Color Settings");
  // Opening builds the window without showing it; later tests call show() before they expect
  // IsWindowVisible to be true.
  EXPECT_FALSE(IsWindowVisible(sheet)) << "built hidden";
  std::vector<ControlID> ids;
  // Each k pushes a pair: the title at 100+k and its control at 200+k. Titles 109 and 209 later
  // follow each other's enabled state, so 13 rows give 26 ids.
  for (SInt32 k = 1; k <= 13; ++k) ids.push_back({kPGMA, 100 + k}), ids.push_back({kPGMA, 200 + k});
  // Only five rows have a server-mode control under kBIDI; the next test shows that all five stay
  // hidden outside server mode.
  for (SInt32 k : {5, 6, 7, 9, 11}) ids.push_back({kBIDI, 200 + k});
  for (SInt32 n = 1; n <= 24; ++n) ids.push_back({kLine, n});
  // One loop covers both signatures: 101 and 102 are below 500 and go under kLine, while the 500s
  // captions go under kPGMA.
  for (SInt32 n : {101, 102, 501, 502, 503, 504}) ids.push_back({n < 500 ? kLine : kPGMA, n});
  // Buttons are named by four-character text converted to an OSType, and all of them use id 0.
  for (const char* text : {"cust", "defs", "ok  ", "canc", "dev1", "dev2"}) ids.push_back({code(text), 0});
  for (const ControlID& id : ids)
    EXPECT_NE(ControlOf(sheet, id.signature, id.id), nullptr) << fourCC(id.signature) << " " << id.id;

  // The four captions are static text, so they are read with TextOf; the buttons below are read
  // with TitleOf.
  const std::vector<std::pair<SInt32, std::string>> captions = {{501, "RGB"}, {502, "CMYK"}, {503, "Spot"}, {504, "Black"}};
  for (const auto& [id, text] : captions) EXPECT_EQ(TextOf(sheet, kPGMA, id), text);
  EXPECT_EQ(TitleOf(sheet, FOUR_CHAR_CODE("cust"), 0), "Custom Setup...");
  EXPECT_EQ(TitleOf(sheet, FOUR_CHAR_CODE("defs"), 0), "Defaults");
  EXPECT_EQ(TitleOf(sheet, FOUR_CHAR_CODE("ok  "), 0), "OK");
}

TEST_F(ExpertDialogTest, EachItemIsBoundToItsControlAndTitle) {
  // The keyword list names entries the PPD leaves out, as the check on 206 confirms. Here the
  // simulation speed row is absent.
  UI_ExpertColor& expert = Open(ExpertPPD({"*QWSimSpeed"}));
  WindowRef sheet = expert.window();
  EXPECT_TRUE(expert.areItemsCurrent());
  EXPECT_FALSE(expert.isServerMode());

  const headless::ControlState source = headless::StateOf(Control(1));
  EXPECT_TRUE(source.visible);
  EXPECT_EQ(source.menuItems, (std::vector<std::string>{"None", "sRGB", "Adobe RGB", "Custom"}));
  // Pop-up values are 1-based menu indexes. sRGB is the second of four items, so the default gives
  // 2.
  EXPECT_EQ(source.value, 2) << "sRGB, the default";
  EXPECT_EQ(TextOf(sheet, kPGMA, 101), "RGB Source:");
  EXPECT_EQ(headless::StateOf(ControlOf(sheet, kPGMA, 101)).fontStyle.size, 11);
  // Each control is bound to its PigmoraItem through the control reference, so the pointer must
  // equal the item found by keyword.
  EXPECT_EQ(GetControlReference(Control(1)), List().findByKeyword("*QWRGBOverride"));

  const headless::ControlState spot = headless::StateOf(Control(7));
  EXPECT_EQ(spot.title, "Spot Color Matching");
  EXPECT_EQ(spot.value, 1) << "its option On is selected";
  const headless::ControlState paper = headless::StateOf(Control(11));
  // The paper simulation's option is spelled "on" in lower case and still checks the box.
  EXPECT_EQ(paper.value, 1) << "\"on\" counts as on whatever its case";

  EXPECT_FALSE(Visible(sheet, kPGMA, 206)) << "the PPD has no simulation speed";
  EXPECT_FALSE(Visible(sheet, kPGMA, 106));
  EXPECT_FALSE(Visible(sheet, kPGMA, 212));
  // None of the five server-mode controls shows, because isServerMode() was false above.
  for (SInt32 k : {5, 6, 7, 9, 11}) EXPECT_FALSE(Visible(sheet, kBIDI, 200 + k)) << "server-mode control " << k;
}

// One choice in a pop-up and what follows from it in the other options.
TEST_F(ExpertDialogTest, OptionsFollowOneAnother) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  // Showing first means each choice below goes through a visible window, like a user's.
  expert.show();
  WindowRef sheet = expert.window();
  ASSERT_TRUE(IsWindowVisible(sheet));
  PigmoraItemList& list = List();
  // The item pointer is kept so the test can check the item's own enabled state as well as its
  // control's.
  PigmoraItem* gamma = list.findByKeyword("*QWRGBOtherGamma");
  ASSERT_NE(gamma, nullptr);

  // RGB source "OTHER": the custom button and the custom settings come on.
  Choose(1, "OTHER");
  EXPECT_TRUE(Enabled(sheet, FOUR_CHAR_CODE("cust"), 0));
  EXPECT_TRUE(gamma->isFeatureEnabled());
  // A non-default gamma is picked so that the reset to G22, when the source changes, can be seen.
  Select(list, "*QWRGBOtherGamma", "G18");
  // Any other source: off again, and the custom settings back at their defaults.
  Choose(1, "ADOBE");
  EXPECT_FALSE(Enabled(sheet, FOUR_CHAR_CODE("cust"), 0));
  EXPECT_FALSE(gamma->isFeatureEnabled());
  EXPECT_EQ(Selected(list, "*QWRGBOtherGamma"), "G22");
  // Only NONE makes isRGBSourceNone true; ADOBE counts as a source.
  EXPECT_FALSE(expert.isRGBSourceNone());
  Choose(1, "NONE");
  EXPECT_TRUE(expert.isRGBSourceNone());

  // A fast simulation switches paper simulation off and disables it; full
  // output enables it without switching it on.
  Choose(6, "FAST");
  EXPECT_EQ(Selected(list, "*QWPaperSim"), "off");
  EXPECT_FALSE(Enabled(sheet, kPGMA, 211));
  EXPECT_EQ(headless::StateOf(Control(11)).value, 0);
  Choose(6, "S4X4");
  EXPECT_TRUE(Enabled(sheet, kPGMA, 211));
  // Full output re-enables the box but leaves the item off, as FAST left it.
  EXPECT_EQ(Selected(list, "*QWPaperSim"), "off");

  // The separation picks the path of RGB.
  Choose(5, "Simulation");
  EXPECT_TRUE(expert.isRGBSimulationPath());
  EXPECT_FALSE(expert.isRGBOutputPath());
  Choose(5, "Output");
  EXPECT_FALSE(expert.isRGBSimulationPath());
  EXPECT_TRUE(expert.isRGBOutputPath());

  // Pure black off: black overprint switched off and disabled, the
  // overprint style disabled; on again: black overprint enabled, values
  // kept, the style enabled only once black overprint is on.
  ASSERT_EQ(Selected(list, "*QWBlkOverprint"), "ON");
  // A click result of -1 counts as a click that did not reach the control.
  ASSERT_GT(headless::Click(Control(8)), -1);
  EXPECT_FALSE(expert.isPureBlackOn());
  EXPECT_EQ(Selected(list, "*QWPureBlack"), "Off");
  // Turning pure black off also turns black overprint OFF on the item, not only on its control.
  EXPECT_EQ(Selected(list, "*QWBlkOverprint"), "OFF");
  EXPECT_FALSE(Enabled(sheet, kPGMA, 210));
  EXPECT_FALSE(Enabled(sheet, kPGMA, 209));
  EXPECT_FALSE(list.findByKeyword("*QWBlkOvpStyle")->isFeatureEnabled());
  ASSERT_GT(headless::Click(Control(8)), -1);
  EXPECT_TRUE(expert.isPureBlackOn());
  EXPECT_TRUE(Enabled(sheet, kPGMA, 210));
  // Re-enabling pure black enables control 210 but not the style at 209, because overprint was
  // left OFF above.
  EXPECT_FALSE(Enabled(sheet, kPGMA, 209)) << "black overprint is still off";
  EXPECT_FALSE(Enabled(sheet, kPGMA, 109)) << "the title follows its control";
  // Values are kept across the pure black toggle, so overprint needs its own choice to turn back
  // on.
  EXPECT_EQ(Selected(list, "*QWBlkOverprint"), "OFF") << "pure black on does not switch overprint on";
  Choose(10, "ON");
  EXPECT_TRUE(expert.isBlackOverprintOn());
  EXPECT_TRUE(Enabled(sheet, kPGMA, 209));
  // Title 109 is enabled together with control 209.
  EXPECT_TRUE(Enabled(sheet, kPGMA, 109));
  Choose(10, "OFF");
  EXPECT_FALSE(expert.isBlackOverprintOn());
  EXPECT_FALSE(Enabled(sheet, kPGMA, 209)) << "the style follows black overprint";

  // The spot-colour check box.
  ASSERT_TRUE(expert.isSpotColorsOn());
  // Control 7 is the spot-colour check box. One click unchecks it and writes "Off" to the item.
  ASSERT_GT(headless::Click(Control(7)), -1);
  EXPECT_FALSE(expert.isSpotColorsOn());
  EXPECT_EQ(Selected(list, "*QWSpotColors"), "Off");
}

// The simulation speed's other spellings: a fast or better speed switches
// paper simulation off and disables it, full output only enables it.
TEST_F(ExpertDialogTest, EverySpellingOfTheSimulationSpeedCounts) {
  // A simulation speed with other option names. It replaces the PPD's default entry, whose keyword
  // is left out, and defaults to FullOutput.
  const std::string speed = PopupDecl("*QWSimSpeed", "Simulation Speed",
                                      {{"Quick", "Quick", ""}, {"FullSource", "Full Source", ""}, {"FullOutput", "Full Output", ""}},
                                      "FullOutput");
  UI_ExpertColor& expert = Open(ExpertPPD({"*QWSimSpeed"}, speed));
  expert.show();
  struct Case {
    const char* speed;
    bool paperEnabled;
  } cases[] = {{"Quick", false}, {"FullOutput", true}, {"FullSource", false}, {"FullOutput", true}};
  for (const Case& c : cases) {
    // Paper simulation is set on before each choice, so a disabled case must switch it off to
    // pass.
    ASSERT_TRUE(Select(List(), "*QWPaperSim", "on"));
    Choose(6, c.speed);
    EXPECT_EQ(Enabled(Sheet(), kPGMA, 211), c.paperEnabled) << c.speed;
    EXPECT_EQ(List().findByKeyword("*QWPaperSim")->isFeatureEnabled(), c.paperEnabled) << c.speed;
    // Enabled speeds keep "on", and disabling speeds write "off" to the item.
    EXPECT_EQ(Selected(List(), "*QWPaperSim"), c.paperEnabled ? "on" : "off") << c.speed;
  }
}

TEST_F(ExpertDialogTest, CancelRestoresTheItemsOfTheMomentItWasShown) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  PigmoraItemList& list = List();
  // The item is changed before show(), so the snapshot taken at show time holds SWOP and Cancel
  // must restore SWOP, not the PPD default.
  ASSERT_TRUE(Select(list, "*QWSimulation", "SWOP"));
  expert.show();
  Choose(3, "NONE");
  Choose(1, "OTHER");
  ASSERT_TRUE(Select(list, "*QWRGBOtherGamma", "G24"));
  ASSERT_GT(headless::Click(Control(8)), -1);
  ASSERT_EQ(Selected(list, "*QWPureBlack"), "Off");
  // The changes before this Cancel touch the pop-ups, the custom gamma and a check box, and each
  // of them must be undone.
  Press(FOUR_CHAR_CODE("canc"));

  // Cancel deletes the window, and isWindowValid agrees.
  EXPECT_EQ(expert.window(), nullptr) << "the window goes after Cancel";
  EXPECT_FALSE(expert.isWindowValid());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"*QWSimulation", "SWOP"}, {"*QWRGBOverride", "SRGB"}, {"*QWRGBOtherGamma", "G22"},
      {"*QWPureBlack", "On"},    {"*QWBlkOverprint", "ON"}};
  for (const auto& [keyword, option] : expected) EXPECT_EQ(Selected(list, keyword), option) << keyword;

  // Shown again: a new window, bound to the same items.
  expert.show();
  ASSERT_NE(expert.window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(expert.window()));
  // The new window reads the restored items, and SWOP is the second menu item, so the value is 2.
  EXPECT_EQ(headless::StateOf(Control(3)).value, 2);
  Choose(3, "NONE");
  Press(FOUR_CHAR_CODE("ok  "));
  // OK also deletes the window but keeps the item choices.
  EXPECT_EQ(expert.window(), nullptr) << "the window goes after OK";
  EXPECT_EQ(Selected(list, "*QWSimulation"), "NONE") << "OK keeps the choice";
}

TEST_F(ExpertDialogTest, DefaultsResetEveryItemAndTheCustomDialog) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  PigmoraItemList& list = List();
  expert.show();
  // RGB source OTHER enables the custom button and its settings, which this test then changes.
  Choose(1, "OTHER");
  Choose(2, "Pres");
  ASSERT_TRUE(Select(list, "*QWRGBOtherWtPt", "D50"));
  // Unchecks spot colours, so Defaults has a check box to restore.
  ASSERT_GT(headless::Click(Control(7)), -1);
  // The custom-RGB dialog, made on first use and left with OK.
  headless::AddResponder("RGBCustomSetup", [](WindowRef w) {
    EXPECT_TRUE(headless::ChooseMenuItem(ControlOf(w, kRGBs, 201), 1) > -1);
    headless::Click(ControlOf(w, FOUR_CHAR_CODE("ok  "), 0));
  });
  Press(FOUR_CHAR_CODE("cust"));
  // No responder is left, so the custom dialog did open and its responder ran.
  EXPECT_EQ(headless::PendingResponders(), 0u);
  ASSERT_NE(expert.customRGBDialog(), nullptr);
  ASSERT_EQ(Selected(list, "*QWRGBOtherGamma"), "G18");

  // Defaults resets every item at once: source, rendering, spot colours and both custom settings.
  Press(FOUR_CHAR_CODE("defs"));
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"*QWRGBOverride", "SRGB"}, {"*QWColorRendDict", "Photo"}, {"*QWSpotColors", "On"},
      {"*QWRGBOtherGamma", "G22"}, {"*QWRGBOtherWtPt", "D65"}};
  for (const auto& [keyword, option] : expected) EXPECT_EQ(Selected(list, keyword), option) << keyword;
  // Photo is the first rendering option, so the pop-up shows value 1.
  EXPECT_EQ(headless::StateOf(Control(2)).value, 1);
  EXPECT_EQ(headless::StateOf(Control(7)).value, 1);
  WindowRef custom = expert.customRGBDialog()->window();
  // The custom dialog outlives its OK, so Defaults must also update its gamma pop-up, to value 2
  // (G22).
  EXPECT_EQ(headless::StateOf(ControlOf(custom, kRGBs, 201)).value, 2) << "the custom dialog shows the defaults";
  // Unlike OK and Cancel, Defaults keeps the window.
  EXPECT_TRUE(IsWindowVisible(expert.window())) << "Defaults keep the dialog open";
}

TEST_F(ExpertDialogTest, TheCustomDialogKeepsOrPutsBackItsTwoSettings) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  PigmoraItemList& list = List();
  expert.show();
  Choose(1, "OTHER");
  struct Case {
    const char* button;
    const char* gamma;
    const char* whitePoint;
  } cases[] = {{"not!", "G22", "D65"}, {"ok  ", "G24", "D50"}, {"not!", "G24", "D50"}};
  for (const Case& c : cases) {
    WindowRef seen = nullptr;
    headless::AddResponder("RGBCustomSetup", [&](WindowRef w) {
      seen = w;
      headless::ChooseMenuItem(ControlOf(w, kRGBs, 201), 3);
      headless::ChooseMenuItem(ControlOf(w, kRGBs, 202), 1);
      headless::Click(ControlOf(w, c.button == std::string("ok  ") ? FOUR_CHAR_CODE("ok  ") : FOUR_CHAR_CODE("canc"), 0));
    });
    // ShowCustomRGBDialog returns true only when the dialog ended with OK.
    EXPECT_EQ(expert.ShowCustomRGBDialog(), c.button == std::string("ok  "));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(Selected(list, "*QWRGBOtherGamma"), c.gamma) << c.button;
    EXPECT_EQ(Selected(list, "*QWRGBOtherWtPt"), c.whitePoint) << c.button;
    // After either button the gamma pop-up left in the kept window shows the item's value, even
    // after a Cancel put it back.
    EXPECT_EQ(headless::StateOf(ControlOf(seen, kRGBs, 201)).value,
              SInt32(list.findByKeyword("*QWRGBOtherGamma")->getValue()));
    EXPECT_EQ(headless::WindowTitle(seen), "Custom RGB Source");
    EXPECT_EQ(TextOf(seen, kRGBs, 101), "Gamma:");
  }
  // The dialog's third row, 103 and 203, is never shown for this PPD.
  for (SInt32 id : {103, 203}) EXPECT_FALSE(Visible(expert.customRGBDialog()->window(), kRGBs, id));
}

TEST_F(ExpertDialogTest, WithoutAWhitePointOnlyTheGammaRowShows) {
  // Leaving the white point out of the PPD must hide its row and the third row, so only gamma can
  // be set.
  UI_ExpertColor& expert = Open(ExpertPPD({"*QWRGBOtherWtPt"}));
  expert.show();
  Choose(1, "OTHER");
  bool answered = false;
  headless::AddResponder("RGBCustomSetup", [&](WindowRef w) {
    answered = true;
    EXPECT_TRUE(Visible(w, kRGBs, 101));
    EXPECT_TRUE(Visible(w, kRGBs, 201));
    for (SInt32 id : {102, 202, 103, 203}) EXPECT_FALSE(Visible(w, kRGBs, id)) << id;
    headless::Click(ControlOf(w, FOUR_CHAR_CODE("ok  "), 0));
  });
  Press(FOUR_CHAR_CODE("cust"));
  EXPECT_TRUE(answered);
}

TEST_F(ExpertDialogTest, TheSpecialOptionHidesTheCustomButton) {
  struct Case {
    const char* value;
    bool hidden;
  } cases[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"false", false}};
  for (const Case& c : cases) {
    // Each case opens a dialog over a PPD that adds the special option line with that case's
    // value.
    UI_ExpertColor& expert = Open(ExpertPPD({}, std::string("*%VEKSpecialOption *QWHideClrCstm: ") + c.value + "\n"));
    EXPECT_EQ(expert.isCustomButtonHidden(), c.hidden) << c.value;
    expert.show();
    EXPECT_EQ(Visible(expert.window(), FOUR_CHAR_CODE("cust"), 0), !c.hidden) << c.value;
  }
}

// Dropping the items at the start of a fetch must also end a shown dialog. The dialog stays inert
// until the new list is bound.
TEST_F(ExpertDialogTest, ANewFetchDropsTheItemsUntilItsListArrives) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  expert.show();
  ASSERT_TRUE(IsWindowVisible(expert.window()));
  Choose(2, "Pres");
  expert.resetExpertColorItemsList();
  EXPECT_EQ(expert.itemList(), nullptr);
  EXPECT_FALSE(expert.areItemsCurrent());
  // The window closes because its controls still point at items that are about to be deleted.
  EXPECT_EQ(expert.window(), nullptr) << "a shown dialog closes: its items are about to go";
  // Closing this way keeps the user's choice, not the snapshot that Cancel would restore.
  EXPECT_EQ(Selected(List(), "*QWColorRendDict"), "Pres") << "closing keeps what the user chose";

  // The fetch deletes the old items; nothing of the dialog reaches them.
  features->updatePigmoraSettings(nullptr, false, nullptr, true);
  expert.show();
  EXPECT_EQ(expert.window(), nullptr) << "no dialog while the items are not current";
  expert.setExpertColorDefaults();
  // Without current items the sync returns false and changes nothing.
  EXPECT_FALSE(expert.syncFeatureSettingsToUI());

  // Binding the features' new list returns 0, makes the items current, and lets show() build a
  // window again.
  ASSERT_EQ(expert.setExpertColorFeatures(features.get()), 0u);
  EXPECT_EQ(expert.itemList(), features->getExpertColorFeatures());
  expert.show();
  ASSERT_NE(expert.window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(expert.window()));
  // The rebuilt controls refer to items in the new list.
  EXPECT_EQ(GetControlReference(Control(2)), List().findByKeyword("*QWColorRendDict"));
}

TEST_F(ExpertDialogTest, AFetchStartedInsideTheCustomDialogEndsItSafely) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  expert.show();
  Choose(1, "OTHER");
  // An event handled inside the custom dialog's modal loop starts a fetch.
  headless::AddResponder("RGBCustomSetup", [&](WindowRef w) {
    headless::ChooseMenuItem(ControlOf(w, kRGBs, 201), 3);
    // Starting a fetch from inside the custom dialog's modal loop. The custom dialog can only be
    // deleted after its loop returns.
    expert.resetExpertColorItemsList();
  });
  Press(FOUR_CHAR_CODE("cust"));
  EXPECT_EQ(headless::PendingResponders(), 0u);
  EXPECT_EQ(expert.customRGBDialog(), nullptr) << "deleted once its loop returned";
  EXPECT_EQ(expert.window(), nullptr);
  EXPECT_EQ(expert.itemList(), nullptr);
  // The gamma picked inside (item 3) is undone back to the default G22, as Cancel would do.
  EXPECT_EQ(Selected(List(), "*QWRGBOtherGamma"), "G22") << "ended as by Cancel";
}

TEST_F(ExpertDialogTest, TheModalFormReturnsWithTheUsersAnswer) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  struct Case {
    const char* button;
    const char* simulation;
  } cases[] = {{"ok  ", "SWOP"}, {"canc", "SWOP"}};
  for (const Case& c : cases) {
    headless::AddResponder("PigmoraUI", [&](WindowRef w) {
      headless::ChooseMenuItem(ControlOf(w, kPGMA, 203), c.button == std::string("ok  ") ? 2 : 1);
      // Presses the button named by the case, turned into its OSType.
      headless::Click(ControlOf(w, code(c.button), 0));
    });
    // showmodal returns only after the responder has pressed a button. It then leaves no modal
    // loop and no window.
    expert.showmodal();
    EXPECT_EQ(headless::PendingResponders(), 0u) << c.button;
    EXPECT_FALSE(expert.inModalLoop());
    EXPECT_EQ(expert.window(), nullptr);
    EXPECT_EQ(Selected(List(), "*QWSimulation"), c.simulation) << c.button;
  }
}

TEST_F(ExpertDialogTest, GrayscaleAfterTheDialogClosedResetsTheItemsWithoutAWindow) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  expert.show();
  Choose(3, "SWOP");
  // OK closes the window with SWOP kept, so the defaults call below has a non-default value to
  // reset.
  Press(FOUR_CHAR_CODE("ok  "));
  ASSERT_EQ(expert.window(), nullptr);
  // Resetting defaults with no window reverts the items to NONE and does not build a window.
  expert.setExpertColorDefaults();
  EXPECT_EQ(Selected(List(), "*QWSimulation"), "NONE");
  EXPECT_EQ(expert.window(), nullptr);
}

// A list that is neither the PPD's expert items nor the server's.
class OtherList : public PigmoraItemList {
 public:
  uint32_t getPigmoraErr() override { return 0; }
  bool setToDefaults() override { return true; }
  bool initialize() override { return true; }
};

TEST_F(ExpertDialogTest, ListsOfOtherKindsAndEmptyListsBindNothing) {
  UI_ExpertColor& expert = Open(ExpertPPD());
  OtherList other;
  // A list of another kind is refused with kPigmoraInvalidItemsListErr and leaves nothing bound.
  EXPECT_EQ(expert.setExpertColorItemsList(&other), uint32_t(kPigmoraInvalidItemsListErr));
  EXPECT_FALSE(expert.areItemsCurrent());
  PigmoraPPDItemList empty(model.get(), false, nullptr);
  // A PPD list with no expert items is refused with kPigmoraNotSupportedErr.
  EXPECT_EQ(expert.setExpertColorItemsList(&empty), uint32_t(kPigmoraNotSupportedErr));
  EXPECT_FALSE(expert.areItemsCurrent());
  expert.show();
  EXPECT_FALSE(IsWindowVisible(expert.window()));
  // A null list is accepted with 0.
  EXPECT_EQ(expert.setExpertColorItemsList(nullptr), 0u);
}

TEST_F(ExpertDialogTest, AWindowThatCannotBeBuiltGivesItsCode) {
  // With a null parent the window cannot be built.
  UI_ExpertColor orphan(nullptr);
  EXPECT_FALSE(orphan.isWindowValid());
  EXPECT_EQ(orphan.initializeUI(), uint32_t(kPigmoraWindowErr));
  headless::ResetBeeps();
  // A failed window build beeps once and returns kPigmoraWindowErr; the beep count is reset just
  // before so only this call is counted.
  EXPECT_EQ(orphan.createPigmoraWindow(), uint32_t(kPigmoraWindowErr));
  EXPECT_EQ(headless::BeepCount(), 1);
}

TEST(ExpertDialogErrors, EveryCodeButZeroHasAnExplanation) {
  // Loads the strings bundle the explanations come from.
  ColourBundle();
  struct Case {
    uint32_t code;
    const char* text;  // null: none
  } cases[] = {
      {0, nullptr},
      {kPigmoraSessionErr, "The print server refused to open its colour settings for this printer."},
      {kPigmoraConnErr, "The print server could not be reached, or the connection to it was lost."},
      {kPigmoraSettingsReadErr, "The print server's colour settings could not be read."},
      {101, "An unexpected error occurred (code 101)."},
      {4711, "An unexpected error occurred (code 4711)."},
  };
  for (const Case& c : cases) {
    // CFOwned takes the returned string and releases it when it goes out of scope.
    CFOwned<CFStringRef> text(UI_ExpertColor::ErrorExplanation(c.code));
    if (!c.text) {
      EXPECT_EQ(text.get(), nullptr) << c.code;
      continue;
    }
    ASSERT_NE(text.get(), nullptr) << c.code;
    EXPECT_EQ(utf8(text.get()), c.text) << c.code;
  }
  TestWindow parent;
  UI_ExpertColor expert(parent);
  // Code 0 has no explanation, so nothing is shown and the call returns false.
  EXPECT_FALSE(expert.handlePigmoraError(0));
  // The short idle timeout lets the alert's modal loop end without a responder. It is set back to
  // 5 for later tests.
  headless::SetModalIdleTimeout(0.2);
  EXPECT_TRUE(expert.handlePigmoraError(4711));
  headless::SetModalIdleTimeout(5);
}

// A text of a strings table is used as a format only with exactly one
// placeholder of the kind its argument needs; the argument is never read as
// a format.
TEST(ColourFormats, FormatsAreCheckedAndArgumentsStayText) {
  struct Case {
    const char* format;  // null: none
    const char* argument;
    const char* expected;
  } texts[] = {
      {"In use: %@", "sRGB to plain", "In use: sRGB to plain"},
      {"In use: %s.", "x", "In use: x."},
      {"100%% %@", "a", "100% a"},
      {"In use: %@", "%@%s%n%d", "In use: %@%s%n%d"},
      {"%@ and %@", "a", "fallback a"},
      {"In use: %d", "a", "fallback a"},
      {"No placeholder", "a", "fallback a"},
      {"Ends in %", "a", "fallback a"},
      {"%1$@", "a", "fallback a"},
      {nullptr, "a", "fallback a"},
  };
  for (const Case& c : texts) {
    CFOwned<CFStringRef> format(c.format ? pigmora::CreateString(c.format) : nullptr);
    CFOwned<CFStringRef> argument(pigmora::CreateString(c.argument));
    // The fallback format is used whenever the given format fails the check.
    CFOwned<CFStringRef> out(pigmora::FormatWithText(format.get(), "fallback %@", argument.get()));
    ASSERT_NE(out.get(), nullptr) << (c.format ? c.format : "<none>");
    EXPECT_EQ(utf8(out.get()), c.expected) << (c.format ? c.format : "<none>");
  }
  struct NumberCase {
    const char* format;
    const char* expected;
  } numbers[] = {{"code %u", "code 4294967295"}, {"code %ld.", "code 4294967295."}, {"code %@", "#4294967295"},
                 {"%d%d", "#4294967295"}};
  for (const NumberCase& c : numbers) {
    CFOwned<CFStringRef> format(pigmora::CreateString(c.format));
    CFOwned<CFStringRef> out(pigmora::FormatWithNumber(format.get(), "#%u", 4294967295u));
    ASSERT_NE(out.get(), nullptr) << c.format;
    EXPECT_EQ(utf8(out.get()), c.expected) << c.format;
  }
  // When the fallback also fails the check, the result is null rather than unformatted text.
  CFOwned<CFStringRef> broken(pigmora::FormatWithText(nullptr, "no placeholder", nullptr));
  EXPECT_EQ(broken.get(), nullptr) << "a fallback that fails the check gives nothing";
}

// An item with a name and options of the test's choosing.
class FakeItem : public PigmoraItem {
 public:
  FakeItem(const char* name, std::vector<std::string> keywords) : mName(name), mKeywords(std::move(keywords)) {}
  uint32_t getValue() override { return mValue; }
  // The default is always option 1.
  uint32_t getDefaultValue() override { return 1; }
  const char* getFeatureDisplayName() override { return mName; }
  const char* getFeatureKeyword() override { return "*QWFake"; }
  void setValue(uint32_t value) override { mValue = value; }
  int32_t getFeaturePostScript(unsigned char*, int32_t) override { return 0; }
  const char* getFirstItem() override { return nullptr; }
  const char* getNextItem() override { return nullptr; }
  PPDXControl* getPPDXControl() override { return nullptr; }
  // Restarts the walk, so every getFirstKeyword call begins at the first option.
  const char* getFirstKeyword(char* keyword, char* name, size_t size) override {
    mCursor = 0;
    return getNextKeyword(keyword, name, size);
  }
  const char* getNextKeyword(char* keyword, char* name, size_t size) override {
    if (mCursor >= mKeywords.size()) return nullptr;
    const char* text = mKeywords[mCursor++].c_str();
    // The same option text goes into both the keyword and the name buffer, each bounded by size.
    if (keyword) pigmora::CopyInto(keyword, size, text);
    if (name) pigmora::CopyInto(name, size, text);
    return text;
  }
  const char* getNthKeyword(int32_t n) override {
    // n is 1-based; 0, negative values and values past the end give null.
    return n >= 1 && size_t(n) <= mKeywords.size() ? mKeywords[size_t(n - 1)].c_str() : nullptr;
  }

 private:
  const char* mName;
  std::vector<std::string> mKeywords;
  // 0 selects no option until setValue is called.
  uint32_t mValue = 0;
  size_t mCursor = 0;
};

TEST(ColourDialogBase, CheckBoxesAreOnExactlyForOnOrTrue) {
  TestWindow window;
  // A base with no window is enough for its control helpers, and it reports itself as not
  // initialised.
  UI_CustomRGBDialog base(nullptr, nullptr, nullptr);  // a dialog base without window
  EXPECT_FALSE(base.isInitialised());
  ControlRef box = checkBox(window, rect(10, 10, 30, 150), "");
  struct Case {
    std::vector<std::string> options;
    uint32_t value;
    SInt32 checked;
  } cases[] = {
      {{"On", "Off"}, 1, 1},      {{"On", "Off"}, 2, 0},      {{"On", "Off"}, 9, 0},  // past the end: the last
      {{"off", "ON"}, 2, 1},      {{"off", "ON"}, 7, 1},      {{"off", "ON"}, 0, 0},
      {{"False", "tRUE"}, 2, 1},  {{"Onward", "Off"}, 1, 0},
  };
  for (const Case& c : cases) {
    FakeItem item("Fake", c.options);
    // Setting the box to the opposite state first means each case must write it.
    SetControl32BitValue(box, 1 - c.checked);
    // setCheckbox also binds the item to the box through the control reference.
    base.setCheckbox(&item, box, c.value);
    EXPECT_EQ(GetControl32BitValue(box), c.checked) << c.options[0] << " " << c.value;
    EXPECT_EQ(GetControlReference(box), &item);
  }

  // The box's state back into the item: on, off, and mixed (no change).
  FakeItem item("Fake", {"false", "true"});
  struct Back {
    SInt32 boxValue;
    uint32_t expected;
  } backs[] = {{1, 2}, {0, 1}, {2, 1}};
  SetControl32BitMaximum(box, 2);
  for (const Back& b : backs) {
    SetControl32BitValue(box, b.boxValue);
    base.setPPDFromControl(box, &item, 0);
    EXPECT_EQ(item.getValue(), b.expected) << b.boxValue;
  }
  // Keywords match in any letter case and give the 1-based index; an unknown one gives 0.
  EXPECT_EQ(base.setByValueKeyword(&item, "TRUE"), 2u);
  EXPECT_EQ(base.setByValueKeyword(&item, "maybe"), 0u);
  EXPECT_EQ(item.getValue(), 2u) << "a keyword the item lacks changes nothing";
}

// A title longer than its column, the width the interface file gives it,
// is cut with an ellipsis and its control stays in the column; a shorter
// title after it narrows the control to its text, and a long one after
// that has the whole column again. Check boxes keep room for their mark.
TEST(ColourDialogBase, TitlesStayInTheirColumns) {
  TestWindow window;
  UI_CustomRGBDialog base(nullptr, nullptr, nullptr);
  ControlRef title = nullptr, box = nullptr;
  // The title column runs from 10 to 110, 100 wide, and the box from 10 to 130, 120 wide.
  Rect titleBounds = rect(10, 10, 26, 110), boxBounds = rect(40, 10, 58, 130);
  CreateStaticTextControl(window, &titleBounds, CFSTR(""), nullptr, &title);
  CreateCheckBoxControl(window, &boxBounds, CFSTR(""), 0, false, &box);
  const std::string ellipsis = "\u2026";
  auto widthOf = [](ControlRef control) {
    const Rect r = headless::StateOf(control).bounds;
    return r.right - r.left;
  };
  struct Case {
    const char* name;
    bool cut;
  } cases[] = {{"The source of every RGB colour in the document", true}, {"Gamma", false},
               {"The source of every RGB colour in the document", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeItem item(c.name, {"Off", "On"});
    base.setPigmoraControlTitle(title, &item);
    const std::string text = headless::StateOf(title).text;
    // A cut title ends in the ellipsis character; a title that fits carries none.
    EXPECT_EQ(text.size() > ellipsis.size() && text.substr(text.size() - ellipsis.size()) == ellipsis, c.cut) << text;
    EXPECT_LE(widthOf(title), 100);
    // Cutting or narrowing keeps the left edge in place.
    EXPECT_EQ(headless::StateOf(title).bounds.left, 10);
    if (c.cut) {
      EXPECT_EQ(widthOf(title), 100) << "the whole column";
    }
    // The same rule applies to the check box title, with the box's wider column.
    base.setPigmoraControlData(box, &item);
    const std::string boxTitle = headless::StateOf(box).title;
    EXPECT_EQ(boxTitle.size() > ellipsis.size() && boxTitle.substr(boxTitle.size() - ellipsis.size()) == ellipsis,
              c.cut)
        << boxTitle;
    // The box never grows past its 120 column, even with room kept for its mark.
    EXPECT_LE(widthOf(box), 120);
  }
}

TEST(ColourDialogBase, TitlesEndInOneColon) {
  TestWindow window;
  UI_CustomRGBDialog base(nullptr, nullptr, nullptr);
  ControlRef title = nullptr;
  // Wide enough for the titles: a narrower column cuts them.
  Rect bounds = rect(10, 10, 26, 110);
  CreateStaticTextControl(window, &bounds, CFSTR(""), nullptr, &title);
  // Starts hidden, to show that setting a title also makes it visible.
  SetControlVisibility(title, false, false);
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {{"Gamma", "Gamma:"}, {"Gamma:", "Gamma:"}, {"", ":"}, {nullptr, ":"}};
  for (const Case& c : cases) {
    FakeItem item(c.name, {});
    base.setPigmoraControlTitle(title, &item);
    const headless::ControlState state = headless::StateOf(title);
    EXPECT_EQ(state.text, c.title) << (c.name ? c.name : "<none>");
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(GetControlReference(title), &item);
  }
  // A null control gives paramErr.
  EXPECT_EQ(UI_PigmoraDialogBase::setPigmoraControlFontInfo(nullptr, 0, 11, 0), paramErr);
  // -1 for font and style leaves them unset, so only the size flag and size 11 are recorded.
  EXPECT_EQ(UI_PigmoraDialogBase::setPigmoraControlFontInfo(title, -1, 11, -1), noErr);
  const ControlFontStyleRec style = headless::StateOf(title).fontStyle;
  EXPECT_EQ(style.flags, kControlUseSizeMask);
  EXPECT_EQ(style.size, 11);
}

}  // namespace
