// The expert-colour dialog over the simulated print server's colour
// settings: the server-mode radio groups and check boxes, device links shown
// in place of the options they replace, and the dialog while a fetch runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../session/session_test_util.h"
#include "PigmoraBIDIItemList.h"
#include "PigmoraProgressHandler.h"
#include "colour_dialog_test_util.h"
#include "threads/VEKThread.h"

namespace {

using namespace colour_dialog_test;
using namespace std::chrono_literals;

// The office server with the colour product, and colour keys for the
// separation, the simulation speed (full output first: the buttons keep
// their order whatever the server's), the overprint style and spot colours.
// Without `more`, the office server's own keys alone: source, output
// profile, simulation and pure black.
printserver::ServerData ServerWithColour(const std::string& linkName = "", bool more = true) {
  printserver::ServerData data = testing_session::officeData();
  data.features.push_back({"Pigmora", "1"});
  auto& keys = data.devices[0].colour.keys;
  if (!more) return data;
  keys.push_back({"*QWRGBSep", "SEPOUT", {"SEPSIM", "SEPOUT"}});
  keys.push_back({"*QWSimSpeed", "S4X4", {"S4X4", "FAST", "BETR"}});
  keys.push_back({"*QWBlkOvpStyle", "TEXTONLY", {"TEXTGRAPHICS", "TEXTONLY"}});
  keys.push_back({"*QWSpotColors", "On", {"On", "Off"}});
  keys.push_back({"*QWPaperSim", "On", {"On", "Off"}});
  if (!linkName.empty())
    for (auto& [locale, strings] : data.strings)
      for (auto& [key, text] : strings.plain)
        if (key == "LINK_SRGB_PLAIN") text = linkName;
  return data;
}

class ServerDialog : public testing_session::SessionTest {
 protected:
  void SetUp() override {
    ColourBundle();
    headless::ClearPostedEvents();
  }
  void TearDown() override {
    dialog.reset();
    features.reset();
    SessionTest::TearDown();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (VEKThread::releasedRunning() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    headless::ClearPostedEvents();
  }
  // The pane's steps: the dialog is told its items are stale, the fetch
  // runs, and its list reaches the dialog once it is done.
  void Fetch() {
    dialog->resetExpertColorItemsList();
    features->updatePigmoraSettings(nullptr, true, "127.0.0.1", false);
    features->getExpertColorFeaturesAsync(&handler);
    dialog->show();
    EXPECT_FALSE(IsWindowVisible(dialog->window())) << "no dialog while the fetch runs";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (features->isFetching() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(features->isFetching());
    ASSERT_EQ(features->getPigmoraErr(), 0u);
    ASSERT_NE(dynamic_cast<PigmoraBIDIItemList*>(features->getExpertColorFeatures()), nullptr);
    ASSERT_EQ(dialog->setExpertColorFeatures(features.get()), 0u);
  }
  UI_ExpertColor& Open(const std::string& linkName = "", bool more = true) {
    start(ServerWithColour(linkName, more));
    model = models.Parse(ExpertPPD({}, "*%VEKSpecialOption *DeviceLink: True\n"));
    features = std::make_unique<ExpertColorFeatures>(model.get(), false, nullptr, true, true, nullptr);
    features->WaitForFetch();
    dialog = std::make_unique<UI_ExpertColor>(parent.get());
    Fetch();
    EXPECT_TRUE(dialog->isServerMode());
    dialog->show();
    EXPECT_TRUE(IsWindowVisible(dialog->window()));
    return *dialog;
  }
  PigmoraItemList& List() { return *features->getExpertColorFeatures(); }
  WindowRef Sheet() { return dialog->window(); }
  ControlRef Button(int k, UInt16 index) {
    ControlRef button = nullptr;
    GetIndexedSubControl(ControlOf(Sheet(), kBIDI, 200 + k), index, &button);
    return button;
  }
  // The texts of a group's shown buttons, "" for a hidden one.
  std::vector<std::string> ButtonTexts(int k) {
    std::vector<std::string> out;
    for (UInt16 i = 1;; ++i) {
      ControlRef button = Button(k, i);
      if (!button) break;
      const headless::ControlState state = headless::StateOf(button);
      out.push_back(state.visible ? state.title : "");
    }
    return out;
  }
  void Choose(int k, const char* option) {
    PigmoraItem* item = List().findByKeyword(gPigmoraKeywords[k]);
    ASSERT_NE(item, nullptr);
    const uint32_t position = item->getValueByKeyword(option);
    ASSERT_NE(position, 0u) << option;
    ASSERT_GT(headless::ChooseMenuItem(ControlOf(Sheet(), kPGMA, 200 + k), MenuItemIndex(position)), -1);
  }

  TestWindow parent{640, 520};
  PigmoraProgressHandler handler{parent, nullptr};
  Models models;
  Document model;
  std::unique_ptr<ExpertColorFeatures> features;
  std::unique_ptr<UI_ExpertColor> dialog;
};

TEST_F(ServerDialog, TheServersOptionsShowAsRadioGroupsAndCheckBoxes) {
  UI_ExpertColor& expert = Open();
  WindowRef sheet = Sheet();
  PigmoraItemList& list = List();
  for (SInt32 k : {5, 6, 9, 7}) {
    EXPECT_TRUE(Visible(sheet, kBIDI, 200 + k)) << k;
    EXPECT_FALSE(Visible(sheet, kPGMA, 200 + k)) << k;
  }
  EXPECT_TRUE(Visible(sheet, kPGMA, 201)) << "an option without a server-mode control keeps its own";
  EXPECT_TRUE(Visible(sheet, kPGMA, 105)) << "the separation's title";
  EXPECT_EQ(headless::StateOf(ControlOf(sheet, kPGMA, 105)).text, "*QWRGBSep:");

  // The buttons in the dialog's order, standing for the server's options.
  EXPECT_EQ(ButtonTexts(5), (std::vector<std::string>{"SEPSIM", "SEPOUT"}));
  EXPECT_EQ(ButtonTexts(6), (std::vector<std::string>{"FAST", "BETR", "S4X4"}));
  EXPECT_EQ(ButtonTexts(9), (std::vector<std::string>{"TEXTONLY", "TEXTGRAPHICS"}));
  EXPECT_EQ(GetControlReference(Button(6, 3)), reinterpret_cast<SRefCon>(intptr_t(1))) << "S4X4 is the server's first";
  EXPECT_EQ(GetControl32BitValue(ControlOf(sheet, kBIDI, 206)), 3) << "the default, full output";
  EXPECT_EQ(GetControl32BitValue(ControlOf(sheet, kBIDI, 205)), 2);
  EXPECT_FALSE(expert.isRGBSimulationPath());

  // A click on a button sets its option.
  ASSERT_GT(headless::Click(Button(5, 1)), -1);
  EXPECT_EQ(Selected(list, "*QWRGBSep"), "SEPSIM");
  EXPECT_TRUE(expert.isRGBSimulationPath());
  EXPECT_FALSE(expert.isRGBOutputPath());
  ASSERT_GT(headless::Click(Button(9, 2)), -1);
  EXPECT_EQ(Selected(list, "*QWBlkOvpStyle"), "TEXTGRAPHICS");

  // Fast or better disables paper simulation, full output enables it.
  PigmoraItem* paper = list.findByKeyword("*QWPaperSim");
  ASSERT_NE(paper, nullptr);
  ASSERT_GT(headless::Click(Button(6, 1)), -1);
  EXPECT_EQ(Selected(list, "*QWSimSpeed"), "FAST");
  EXPECT_FALSE(paper->isFeatureEnabled());
  EXPECT_FALSE(Enabled(sheet, kBIDI, 211));
  EXPECT_EQ(Selected(list, "*QWPaperSim"), "Off");
  ASSERT_GT(headless::Click(Button(6, 3)), -1);
  EXPECT_EQ(Selected(list, "*QWSimSpeed"), "S4X4");
  EXPECT_TRUE(paper->isFeatureEnabled());

  // The server's spot colours: a check box whose first option is on.
  ASSERT_GT(headless::Click(ControlOf(sheet, kBIDI, 207)), -1);
  EXPECT_EQ(Selected(list, "*QWSpotColors"), "Off");
  EXPECT_FALSE(expert.isSpotColorsOn());

  // Cancel puts the server's items back.
  ASSERT_GT(headless::Click(ControlOf(sheet, code("canc"), 0)), -1);
  EXPECT_EQ(Selected(list, "*QWRGBSep"), "SEPOUT");
  EXPECT_EQ(Selected(list, "*QWSimSpeed"), "S4X4");
  EXPECT_EQ(Selected(list, "*QWSpotColors"), "On");
}

TEST_F(ServerDialog, ADeviceLinkTakesThePlaceOfTheSeparation) {
  UI_ExpertColor& expert = Open();
  WindowRef sheet = Sheet();
  ASSERT_FALSE(Visible(sheet, code("dev1"), 0));
  const Rect before = headless::StateOf(ControlOf(sheet, code("cust"), 0)).bounds;
  EXPECT_TRUE(expert.isCustomButtonMoved());

  Choose(4, "Plain");  // sRGB to plain paper has a link
  EXPECT_TRUE(Visible(sheet, code("dev1"), 0));
  EXPECT_EQ(headless::StateOf(ControlOf(sheet, code("dev1"), 0)).text, "Device link in use: sRGB to plain paper");
  for (const ControlID& id : std::vector<ControlID>{{kBIDI, 205}, {kPGMA, 105}, {kPGMA, 202}, {kPGMA, 102}, {code("cust"), 0}})
    EXPECT_FALSE(Visible(sheet, id.signature, id.id)) << fourCC(id.signature) << id.id;
  EXPECT_TRUE(Visible(sheet, kLine, 24));
  EXPECT_FALSE(Visible(sheet, kLine, 2));
  EXPECT_TRUE(expert.isRGBSimulationPath());
  const Rect joined = headless::StateOf(ControlOf(sheet, kLine, 4)).bounds;
  EXPECT_EQ(joined.bottom, expert.lineRect(23).bottom) << "one arrow down to the output";
  EXPECT_FALSE(Visible(sheet, code("dev2"), 0)) << "no CMYK link";

  Choose(4, "Default");
  EXPECT_FALSE(Visible(sheet, code("dev1"), 0));
  EXPECT_TRUE(Visible(sheet, kBIDI, 205));
  EXPECT_TRUE(Visible(sheet, kPGMA, 105));
  EXPECT_FALSE(Visible(sheet, kPGMA, 202)) << "the server has no rendering style: none comes back";
  EXPECT_FALSE(Visible(sheet, kLine, 24));
  EXPECT_FALSE(Visible(sheet, kLine, 2)) << "no arrow into the rendering style's empty place";
  EXPECT_TRUE(Visible(sheet, kLine, 3));
  EXPECT_EQ(headless::StateOf(ControlOf(sheet, kLine, 3)).bounds.left,
            headless::StateOf(ControlOf(sheet, kPGMA, 201)).bounds.right + 4)
      << "the output path leaves from the source";
  EXPECT_EQ(headless::StateOf(ControlOf(sheet, kLine, 4)).bounds.bottom, expert.lineRect(23).bottom);

  // The moved custom button goes with its window: a new window moves its
  // own button once.
  ASSERT_GT(headless::Click(ControlOf(sheet, code("ok  "), 0)), -1);
  expert.show();
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_TRUE(expert.isCustomButtonMoved());
  const Rect again = headless::StateOf(ControlOf(Sheet(), code("cust"), 0)).bounds;
  EXPECT_EQ(again.top, before.top);
  EXPECT_EQ(again.bottom, before.bottom);
}

TEST_F(ServerDialog, TheServersLinkNameIsOnlyEverAnArgument) {
  Open("%@ %s %n %d 100%%");
  Choose(4, "Plain");
  EXPECT_EQ(headless::StateOf(ControlOf(Sheet(), code("dev1"), 0)).text,
            "Device link in use: %@ %s %n %d 100%%");
}

TEST_F(ServerDialog, ANewFetchWhileTheDialogIsShownClosesItFirst) {
  UI_ExpertColor& expert = Open();
  ASSERT_GT(headless::Click(Button(5, 1)), -1);
  Fetch();
  EXPECT_TRUE(expert.areItemsCurrent());
  EXPECT_EQ(expert.itemList(), features->getExpertColorFeatures());
  EXPECT_EQ(Sheet(), nullptr) << "closed when the fetch started";
  expert.show();
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(GetControlReference(ControlOf(Sheet(), kBIDI, 205)), List().findByKeyword("*QWRGBSep"))
      << "bound to the new items";
  EXPECT_EQ(GetControl32BitValue(ControlOf(Sheet(), kBIDI, 205)), 1) << "the option model kept the choice";
}

// The server's separation, device links coming and going, and the other
// server-mode controls: every path of the diagram stays whole. A linked RGB
// path reaches the output whatever the separation, and leaving the link
// brings back only the paths of the options the list has.
class ServerFlow : public ServerDialog {
 protected:
  void ExpectWholeThroughLinks(bool separation) {
    Open("", separation);
    struct Step {
      const char* what;
      std::function<void()> act;
    } steps[] = {
        {"the server's defaults", [] {}},
        {"simulation",
         [&] {
           if (separation) {
             ASSERT_GT(headless::Click(Button(5, 1)), -1);
           }
         }},
        {"a device link", [&] { Choose(4, "Plain"); }},
        {"the link left", [&] { Choose(4, "Default"); }},
        {"output",
         [&] {
           if (separation) {
             ASSERT_GT(headless::Click(Button(5, 2)), -1);
           }
         }},
        {"spot colours off, fast",
         [&] {
           if (!separation) return;
           ASSERT_GT(headless::Click(ControlOf(Sheet(), kBIDI, 207)), -1);
           ASSERT_GT(headless::Click(Button(6, 1)), -1);
         }},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      EXPECT_EQ(Faults(Sheet()), "");
      const bool linked = Visible(Sheet(), kLine, 24);
      for (int n : {22, 8, 9, 10}) EXPECT_EQ(Visible(Sheet(), kLine, n), separation && !linked) << n;
    }
  }
};

TEST_F(ServerFlow, EveryPathIsWholeThroughTheSeparationAndADeviceLink) { ExpectWholeThroughLinks(true); }

TEST_F(ServerFlow, WithoutASeparationLeavingALinkBringsBackNoSeparationPath) { ExpectWholeThroughLinks(false); }

}  // namespace
