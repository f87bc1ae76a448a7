// The colour item lists: the expert and the pane items of a colour
// roll-down, their lookups, the colour error codes, the progress calls and
// the settings snapshot.
#include <gtest/gtest.h>

#include <vector>

#include "../foundation/ppd_model_util.h"
#include "PigmoraErrors.h"
#include "colour_test_util.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/VEKPPD.h"
#include "threads/ProgressHandler.h"

namespace {

using namespace colour_test;

// Option values count from 1, so On is 1 and Off is 2 in the setValue calls below.
const std::vector<Option> kOnOff = {{"On", "On", "/x true def"}, {"Off", "Off", "/x false def"}};

class ColourLists : public ::testing::Test {
 protected:
  // An invalid PPD only flags the test; the model is still returned so the remaining checks can
  // run.
  Document Parse(const std::string& body) {
    Document model = models.Parse(ColourPPD(body));
    EXPECT_TRUE(model->IsValidPPD());
    return model;
  }
  Models models;
};

TEST_F(ColourLists, ExpertItemsAreTheExpertPopUpsInPPDOrder) {
  Document model = Parse(ColorMode() + PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", ""}}, "Output") +
                         BooleanDecl("*QWPaperSim", "Paper", false) + PopupDecl("*QWPureBlack", "Black", kOnOff, "On") +
                         PopupDecl("*QWBrightness", "Brightness", {{"Normal", "Normal", ""}}, "Normal"));
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  EXPECT_TRUE(experts.isValid());
  EXPECT_EQ(experts.getPigmoraErr(), 0u);
  // Only expert keywords that come as pop-ups become items, and they keep their PPD order.
  EXPECT_EQ(Keywords(experts), (std::vector<std::string>{"*QWRGBSep", "*QWPureBlack"}))
      << "the boolean expert option and the other pop-ups are no expert items";
  EXPECT_EQ(Indexes(experts), (std::vector<int>{5, 8}));

  PigmoraPaneItemList pane(model.get());
  EXPECT_TRUE(pane.isValid());
  EXPECT_EQ(Keywords(pane), std::vector<std::string>{"*QWBrightness"});
  // A pane item whose keyword is not an expert keyword has index -1.
  EXPECT_EQ(Indexes(pane), std::vector<int>{-1});
}

TEST_F(ColourLists, PaneItemsArePopUpsThenBooleans) {
  Document model = Parse(PopupDecl("*QWSeparations", "Separations", {{"Off", "Off", ""}}, "Off") +
                         BooleanDecl("*QWImageSmooth", "Smoothing", true) +
                         PopupDecl("*QWBrightness", "Brightness", {{"Normal", "Normal", ""}}, "Normal") +
                         PopupDecl("*QWPureBlackBidi", "Server black", kOnOff, "On") + ColorMode());
  PigmoraPaneItemList pane(model.get());
  // Pop-ups come first in PPD order, then booleans, even though the boolean precedes Brightness in
  // the PPD. The *Bidi pop-up is dropped.
  EXPECT_EQ(Keywords(pane), (std::vector<std::string>{"*QWSeparations", "*QWBrightness", "*QWImageSmooth"}))
      << "a server-fed pop-up never becomes a pane item";
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  // With no usable expert pop-up, the list is invalid, empty and carries kPigmoraNotSupportedErr.
  EXPECT_FALSE(experts.isValid());
  EXPECT_EQ(experts.getPigmoraErr(), uint32_t(kPigmoraNotSupportedErr));
  EXPECT_EQ(experts.Count(), 0);
}

TEST_F(ColourLists, HiddenPaneControlsAreItemsAndTheFilterIsPutBack) {
  Document model = Parse(PopupDecl("*QWSeparations", "Separations", {{"Off", "Off", ""}}, "Off"));
  auto* rollDown = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("TVPigmora", true));
  ASSERT_NE(rollDown, nullptr);
  PointerList none;
  // This boolean is added straight to the roll-down and is not declared in the PPD.
  model->SetupControl(rollDown,
                      new PPDXBooleanControl("*QWSubstColors", "Substitute", none, false, nullptr, nullptr, 0, nullptr,
                                             nullptr, 0, false),
                      true);
  VEKPPD::Options(kDisplayVisible);
  PigmoraPaneItemList pane(model.get());
  // Building the pane list changes the global display filter only for a while: afterwards it holds
  // the value set before.
  EXPECT_EQ(VEKPPD::Options(), kDisplayVisible);
  // The filter is reset here because it is global and outlives this test.
  VEKPPD::Options(kDisplayVisibleNoOrphans);
  // The added control is listed even though the filter was visible-only when the list was built.
  EXPECT_EQ(Keywords(pane), (std::vector<std::string>{"*QWSeparations", "*QWSubstColors"}));
}

TEST_F(ColourLists, ErrorCodesOfAModelWithoutTheColourRollDown) {
  // A null model gives no control list and kPigmoraPPDInitErr.
  PigmoraPPDItemList noModel(nullptr, true, nullptr);
  EXPECT_FALSE(noModel.isValid());
  EXPECT_EQ(noModel.getPPDControlList(), nullptr);
  EXPECT_EQ(noModel.getPigmoraErr(), uint32_t(kPigmoraPPDInitErr));

  // With "Scrollpane" as ColourPPD's second argument, the TVPigmora group still exists, yet
  // neither list accepts it.
  Document scrollPane =
      models.Parse(ColourPPD(PopupDecl("*QWRGBSep", "Sep", {{"Output", "Output", ""}}, "Output"), "Scrollpane"));
  ASSERT_NE(scrollPane->GetGroups()->Find("TVPigmora", true), nullptr);
  PigmoraPPDItemList experts(scrollPane.get(), true, nullptr);
  EXPECT_FALSE(experts.isValid());
  EXPECT_EQ(experts.getPigmoraErr(), uint32_t(kPigmoraNotSupportedErr));
  PigmoraPaneItemList pane(scrollPane.get());
  EXPECT_FALSE(pane.isValid());
}

TEST_F(ColourLists, LookupsByKeywordAndName) {
  Document model = Parse(PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", ""}}, "Output") +
                         PopupDecl("*QWPureBlack", "Black", kOnOff, "On"));
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  EXPECT_EQ(experts.findByKeyword("*QWPureBlack"), experts.lastItem());
  // Keyword lookup is exact, so a difference in letter case misses.
  EXPECT_EQ(experts.findByKeyword("*QWPureblack"), nullptr);
  EXPECT_EQ(experts.findByKeyword(nullptr), nullptr);
  EXPECT_FALSE(experts.featureIsAvailable("*QWSpotColors"));
  EXPECT_TRUE(experts.featureIsAvailable("*QWRGBSep"));
  EXPECT_EQ(experts.findByItemName("Separation"), experts.firstItem());
  // Name lookup matches whole names, not prefixes.
  EXPECT_EQ(experts.findByItemName("Sep"), nullptr);

  // getFirstFeature sets a cursor that getNextFeature advances. Past the end it keeps returning
  // null.
  EXPECT_EQ(experts.getFirstFeature(), experts.firstItem());
  EXPECT_EQ(experts.getNextFeature(), experts.lastItem());
  EXPECT_EQ(experts.getNextFeature(), nullptr);
  EXPECT_EQ(experts.getNextFeature(), nullptr);

  experts.resetFeatureList();
  EXPECT_EQ(experts.Count(), 0);
  // resetFeatureList empties the list, and rebuildFeatureList fills it again from the model.
  EXPECT_TRUE(experts.rebuildFeatureList());
  EXPECT_EQ(Keywords(experts), (std::vector<std::string>{"*QWRGBSep", "*QWPureBlack"}));
  EXPECT_TRUE(experts.rebuildFeatureList());
  // Two items before the second rebuild, plus two appended by it, make four.
  EXPECT_EQ(experts.Count(), 4) << "a rebuild appends to the items there are";
}

TEST_F(ColourLists, DefaultsAndTheSnapshot) {
  Document model = Parse(
      PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", ""}, {"Simulation", "Simulation", ""}}, "Output") +
      PopupDecl("*QWPureBlack", "Black", kOnOff, "On") + PopupDecl("*QWSpotColors", "Spot", kOnOff, "Off"));
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  PigmoraItem* separation = experts.findByKeyword("*QWRGBSep");
  PigmoraItem* black = experts.findByKeyword("*QWPureBlack");
  PigmoraItem* spot = experts.findByKeyword("*QWSpotColors");
  // restoreSettings fails until saveSettings has taken a snapshot.
  EXPECT_FALSE(experts.restoreSettings()) << "no snapshot yet";

  separation->setValue(2);
  ASSERT_TRUE(experts.saveSettings());
  separation->setValue(1);
  black->setValue(2);
  spot->setValue(1);
  // The restore also resets the items changed after the save: black returns to On (1) and spot to
  // Off (2), their values when saved.
  ASSERT_TRUE(experts.restoreSettings());
  EXPECT_EQ(separation->getValue(), 2u);
  EXPECT_EQ(black->getValue(), 1u);
  EXPECT_EQ(spot->getValue(), 2u);

  // The snapshot stays and can be put back again.
  black->setValue(2);
  ASSERT_TRUE(experts.restoreSettings());
  EXPECT_EQ(black->getValue(), 1u);

  // Defaults come from the PPD, not the snapshot: separation Output is 1 and spot Off is 2.
  ASSERT_TRUE(experts.setToDefaults());
  EXPECT_EQ(separation->getValue(), 1u);
  EXPECT_EQ(spot->getValue(), 2u);
}

TEST_F(ColourLists, ARestoredOptionThatIsGoneGivesTheDefault) {
  Document model = Parse(PopupDecl("*QWRGBSep", "Separation",
                                   {{"Output", "Output", ""}, {"Simulation", "Simulation", "/sim def"}}, "Output"));
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  PigmoraItem* separation = experts.firstItem();
  separation->setValue(2);
  ASSERT_TRUE(experts.saveSettings());
  // The control loses the chosen option (a server's reconciliation can do
  // that): the item gets its default, never a stale choice.
  PointerList items;
  items.PushBack(ppdtest::Item("Output", "Output", ""));
  items.PushBack(ppdtest::Item("Fast", "Fast", ""));
  // The menu now holds Output and Fast, with Fast as default, so the saved Simulation no longer
  // exists.
  ASSERT_TRUE(model->PPDReconcilePopupMenu("*QWRGBSep", "Separation", items, new CString("Fast")));
  separation->setValue(1);
  ASSERT_TRUE(experts.restoreSettings());
  EXPECT_EQ(separation->getValue(), 2u);
  // Value 2 alone could be the old number. The keyword Fast shows the restore took the new menu's
  // default.
  EXPECT_STREQ(separation->getValueKeyword(), "Fast");
}

TEST_F(ColourLists, TheSnapshotKeepsEachItemOfAnIndex) {
  Document model =
      Parse(PopupDecl("*QWPureBlack", "Black", kOnOff, "On") + PopupDecl("*QWPureBlack2", "Two", kOnOff, "On"));
  PigmoraPPDItemList experts(model.get(), true, nullptr);
  // *QWPureBlack2 is not an expert keyword, so only *QWPureBlack becomes an item.
  ASSERT_EQ(experts.Count(), 1);
  // A second item of the same index, as a server-fed list holds one beside
  // the plain item.
  CNTL_TYPE type = kCntlNone;
  auto* twin = new PigmoraPPDItem(model->GetControls()->Find("*QWPureBlack2", type, true));
  // The twin now shares kPureBlackIndex with the plain item.
  twin->setKeywordIndex(kPureBlackIndex);
  ASSERT_TRUE(experts.add(twin));
  PigmoraItem* black = experts.firstItem();
  black->setValue(2);
  twin->setValue(1);
  ASSERT_TRUE(experts.saveSettings());
  black->setValue(1);
  twin->setValue(2);
  ASSERT_TRUE(experts.restoreSettings());
  // Each item gets back its own saved value, so the snapshot does not keep one value per index.
  EXPECT_EQ(black->getValue(), 2u);
  EXPECT_EQ(twin->getValue(), 1u);
}

// A handler that records the calls a list forwards.
class RecordingHandler : public ProgressHandler {
 public:
  RecordingHandler() : ProgressHandler(nullptr, nullptr) {}
  OSStatus updateImp(UInt32 code, void* text, int length) override { return log("update", code, text, length); }
  OSStatus startImp(UInt32 code, void* text, int length) override { return log("start", code, text, length); }
  OSStatus endImp(UInt32 code, void* text, int length) override { return log("end", code, text, length); }
  OSStatus errorImp(UInt32 error, UInt32 code, void*, int) override {
    calls.push_back("error " + std::to_string(error) + " " + std::to_string(code));
    return 0;
  }
  OSStatus initImp() override {
    calls.push_back("init");
    return 0;
  }
  std::vector<std::string> calls;

 private:
  OSStatus log(const char* what, UInt32 code, void* text, int length) {
    calls.push_back(std::string(what) + " " + std::to_string(code) + " " +
                    (text ? std::string(static_cast<const char*>(text), size_t(length)) : "-"));
    return 0;
  }
};

TEST_F(ColourLists, ProgressGoesToTheHandlerUntilTheUserCancels) {
  Document model = Parse(PopupDecl("*QWPureBlack", "Black", kOnOff, "On"));
  PigmoraPPDItemList none(model.get(), false, nullptr);
  // A list built with false and no handler still answers 0.
  EXPECT_EQ(none.startProgress(4, "x"), 0);
  RecordingHandler handler;
  PigmoraPPDItemList experts(model.get(), true, &handler);
  // The recorded log begins with an init, before this start.
  EXPECT_EQ(experts.startProgress(4, "Initalizing... "), 0);
  EXPECT_EQ(experts.updateProgress(1, nullptr), 0);
  EXPECT_EQ(experts.endProgress(5, "Done "), 0);
  EXPECT_EQ(experts.reportError(12, 0, nullptr), 0);
  handler.user_cancel();
  // After user_cancel, update and initialize return 1001 and are not forwarded; the log has no
  // entries for them.
  EXPECT_EQ(experts.updateProgress(2, nullptr), 1001);
  EXPECT_EQ(experts.initializeProgress(), 1001);
  // Error reports are still forwarded after the cancel, so "error 1001 0" ends the log.
  EXPECT_EQ(experts.reportError(1001, 0, nullptr), 0) << "errors still go through";
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"init", "start 4 Initalizing... ", "update 1 -", "end 5 Done ",
                                                     "error 12 0", "error 1001 0"}));
}

}  // namespace
