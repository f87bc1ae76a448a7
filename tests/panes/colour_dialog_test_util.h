// Helpers of the colour dialogs' tests: a PPD with every expert colour
// option, the expert dialog over its items, and looks at the dialog's
// controls as a user sees them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/ui_test_util.h"
#include "../support/window_geometry.h"
#include "ExpertColorFeatures.h"
#include "PigmoraItemList.h"
#include "UI_ExpertColor.h"
#include "colour_test_util.h"
#include "platform/testing.h"

namespace colour_dialog_test {

using namespace colour_test;

constexpr OSType kPGMA = FOUR_CHAR_CODE("PGMA");
constexpr OSType kBIDI = FOUR_CHAR_CODE("BIDI");
constexpr OSType kLine = FOUR_CHAR_CODE("Line");
constexpr OSType kRGBs = FOUR_CHAR_CODE("RGBs");

// The expert options of a maker's PPD; a key of `without` leaves that
// option out, `extra` is added to the body.
inline std::string ExpertPPD(const std::vector<std::string>& without = {}, const std::string& extra = "") {
  auto keep = [&](const std::string& keyword) {
    for (const std::string& w : without)
      if (w == keyword) return false;
    return true;
  };
  struct Decl {
    std::string keyword, title;
    std::vector<Option> options;
    std::string def;
  };
  const std::vector<Decl> decls = {
      {"*QWRGBOverride", "RGB Source", {{"NONE", "None", ""}, {"SRGB", "sRGB", "/RGB (s) def"}, {"ADOBE", "Adobe RGB", "/RGB (a) def"}, {"OTHER", "Custom", "/RGB (o) def"}}, "SRGB"},
      {"*QWColorRendDict", "Rendering Style", {{"Photo", "Photographic", "/CRD 1 def"}, {"Pres", "Presentation", "/CRD 2 def"}}, "Photo"},
      {"*QWSimulation", "CMYK Simulation", {{"NONE", "None", ""}, {"SWOP", "SWOP", "/Sim 1 def"}}, "NONE"},
      {"*QWOutProfile", "Output Profile", {{"Default", "Printer Default", "/Out 0 def"}, {"Plain", "Plain Paper", "/Out 1 def"}}, "Default"},
      {"*QWRGBSep", "RGB Separation", {{"Output", "Output", "/Sep 0 def"}, {"Simulation", "Simulation", "/Sep 1 def"}}, "Output"},
      {"*QWSimSpeed", "Simulation Speed", {{"FAST", "Fast", "/Spd 0 def"}, {"BETR", "Better", "/Spd 1 def"}, {"S4X4", "Full Output", "/Spd 2 def"}}, "S4X4"},
      {"*QWSpotColors", "Spot Color Matching", {{"On", "On", "/Spot true def"}, {"Off", "Off", "/Spot false def"}}, "On"},
      {"*QWPureBlack", "Pure Black", {{"On", "On", "/PB true def"}, {"Off", "Off", "/PB false def"}}, "On"},
      {"*QWBlkOvpStyle", "Overprint Style", {{"TextOnly", "Text Only", "/BOS 0 def"}, {"TextGraphics", "Text and Graphics", "/BOS 1 def"}}, "TextOnly"},
      {"*QWBlkOverprint", "Black Overprint", {{"OFF", "Off", "/BO false def"}, {"ON", "On", "/BO true def"}}, "ON"},
      // Spelled in lower case: the dialog compares without regard to case.
      {"*QWPaperSim", "Paper Simulation", {{"off", "Off", "/PS false def"}, {"on", "On", "/PS true def"}}, "on"},
      {"*QWRGBOtherGamma", "Gamma", {{"G18", "1.8", "/G 1.8 def"}, {"G22", "2.2", "/G 2.2 def"}, {"G24", "2.4", "/G 2.4 def"}}, "G22"},
      {"*QWRGBOtherWtPt", "White Point", {{"D50", "D50", "/W 50 def"}, {"D65", "D65", "/W 65 def"}}, "D65"},
  };
  std::string body = ColorMode();
  for (const Decl& d : decls)
    if (keep(d.keyword)) body += PopupDecl(d.keyword, d.title, d.options, d.def);
  return ColourPPD(body + extra);
}

// The options a PPD may add to ExpertPPD's: the black overprint control,
// the proof profile and the custom RGB phosphors.
inline std::string MoreExpertOptions() {
  return PopupDecl("*QWBlkOvpCtrl", "Black Overprint Control",
                   {{"OFF", "Off", "/BOC 0 def"}, {"TextOnly", "Text Only", "/BOC 1 def"}}, "OFF") +
         PopupDecl("*QWProofProfile", "Proof Profile", {{"None", "None", ""}, {"Press", "Press", "/PP 1 def"}}, "None") +
         PopupDecl("*QWRGBOtherPhos", "Phosphors", {{"EBU", "EBU", "/Ph 0 def"}, {"P22", "P22", "/Ph 1 def"}}, "EBU");
}

// A control of the window by its identifier (null when it has none).
inline ControlRef ControlOf(WindowRef window, OSType signature, SInt32 id) {
  return window ? headless::FindControl(window, signature, id) : nullptr;
}

inline bool Visible(WindowRef window, OSType signature, SInt32 id) {
  ControlRef control = ControlOf(window, signature, id);
  return control && headless::StateOf(control).visible;
}

inline bool Enabled(WindowRef window, OSType signature, SInt32 id) {
  ControlRef control = ControlOf(window, signature, id);
  return control && headless::StateOf(control).enabled;
}

// The window as painted once what is pending is repainted: the faults of
// its controls, its texts and its flow diagram, one a line ("" for none).
inline std::string Faults(WindowRef window) {
  headless::PumpEvents();
  const geometry::Window w = geometry::FromHeadless(window);
  std::vector<std::string> faults = geometry::FlowFaults(w);
  for (const auto& more : {geometry::PlacementFaults(w), geometry::TextFaults(w)})
    faults.insert(faults.end(), more.begin(), more.end());
  return geometry::Joined(faults);
}

// The keyword of an item's selected option ("<none>" without one).
inline std::string Selected(PigmoraItemList& list, const char* keyword) {
  PigmoraItem* item = list.findByKeyword(keyword);
  const char* selected = item ? item->getValueKeyword() : nullptr;
  return selected ? selected : "<none>";
}

// Selects an option of an item by its keyword; false when it has none.
inline bool Select(PigmoraItemList& list, const char* keyword, const char* option) {
  PigmoraItem* item = list.findByKeyword(keyword);
  const uint32_t position = item ? item->getValueByKeyword(option) : 0;
  if (position) item->setValue(position);
  return position != 0;
}

// The expert dialog over the expert items of a PPD, read without a server,
// as the pane's data builds them, on a print dialog's window.
class ExpertDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ColourBundle(); }
  void TearDown() override {
    dialog.reset();
    features.reset();
  }
  // Builds the items of the PPD text and a dialog with them.
  UI_ExpertColor& Open(const std::string& ppd) {
    model = models.Parse(ppd);
    EXPECT_TRUE(model->IsValidPPD());
    features = std::make_unique<ExpertColorFeatures>(model.get(), false, nullptr, true, false, nullptr);
    dialog = std::make_unique<UI_ExpertColor>(parent.get());
    EXPECT_TRUE(dialog->isWindowValid());
    EXPECT_EQ(dialog->setExpertColorFeatures(features.get()), 0u);
    return *dialog;
  }
  PigmoraItemList& List() { return *features->getExpertColorFeatures(); }
  WindowRef Sheet() { return dialog->window(); }
  ControlRef Control(int k) { return ControlOf(Sheet(), kPGMA, 200 + k); }
  // Chooses the option of that keyword in option k's pop-up.
  void Choose(int k, const char* option) {
    PigmoraItem* item = List().findByKeyword(gPigmoraKeywords[k]);
    ASSERT_NE(item, nullptr) << k;
    const uint32_t position = item->getValueByKeyword(option);
    ASSERT_NE(position, 0u) << option;
    ASSERT_GT(headless::ChooseMenuItem(Control(k), MenuItemIndex(position)), -1) << k << " " << option;
  }
  void Press(OSType signature, SInt32 id = 0) {
    ControlRef button = ControlOf(Sheet(), signature, id);
    ASSERT_NE(button, nullptr);
    ASSERT_GT(headless::Click(button), -1);
  }

  TestWindow parent{640, 520};
  Models models;
  Document model;
  std::unique_ptr<ExpertColorFeatures> features;
  std::unique_ptr<UI_ExpertColor> dialog;
};

}  // namespace colour_dialog_test
