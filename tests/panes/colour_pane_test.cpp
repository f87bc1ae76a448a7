// The colour pane in the Print dialog's pane: its build from "PDEMain", the
// pane's own colour options bound to their slots, the print modes, the lock
// while a fetch runs, the address panel from the preferences list, and the
// end of a fetch (its list handed to the expert dialog, or its error shown
// with two-way switched off; a fetch the user replaced shows nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../platform/ui_test_util.h"
#include "ExpertColorFeatures.h"
#include "PigmoraItem.h"
#include "UI_ExpertColor.h"
#include "client/meltrin.h"
#include "colour/UI_Panel.h"
#include "colour/UI_PigmoraControls.h"
#include "colour_test_util.h"
#include "printers/VEKMeltrinPrinterPList.h"
#include "printserver/server.h"
#include "threads/VEKThread.h"
#include "ui/BidiUI.h"
#include "ui/UI_IPAddressPanel.h"

namespace {

using namespace colour_test;
using namespace pigmora;
using namespace std::chrono_literals;

const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
const std::string kColourPrinter = std::string(VEK_EXAMPLES) + "/printserver/colour-printer.txt";

// Answers an alert with OK, keeping its explanation.
headless::Responder RecordAlert(std::vector<std::string>& explanations) {
  return [&explanations](WindowRef alert) {
    explanations.push_back(
        textOf(headless::FindControl(alert, FOUR_CHAR_CODE("alrt"), 2), kControlStaticTextTextTag));
    headless::Click(headless::FindControl(alert, FOUR_CHAR_CODE("ok  "), 0));
  };
}

// The Print dialog's window with the colour pane for the printer "Office".
class ColourPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ColourBundle(), nullptr);
    ASSERT_EQ(CreateNibReferenceWithCFBundle(ColourBundle(), CFSTR("Pigmora"), &mNib), noErr);
    mPane = userPane(mWindow, rect(0, 0, 200, 525));
  }
  void TearDown() override {
    // The data first: it stops the fetch that reports to the panel.
    mData.reset();
    mPanel.reset();
    mSession.reset();
    if (mServer) mServer->stop();
    meltrin_set_default_port(0);
    if (mNib) DisposeNibReference(mNib);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (VEKThread::releasedRunning() > 0 && std::chrono::steady_clock::now() < deadline) {
      headless::PumpEvents();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(VEKThread::releasedRunning(), 0);
  }

  void Build(const std::string& ppd = kExamplePPD) {
    mSession = std::make_unique<ColourSession>(ppd);
    ASSERT_NE(mSession->model.get(), nullptr);
    mData = mSession->Data();
    ASSERT_TRUE(mData->IsValid());
    mPanel = std::make_unique<UI_Panel>(mNib, mPane, mData.get());
    ASSERT_TRUE(mPanel->IsValid()) << mPanel->GetLastStatus();
  }
  // The simulated server, made this program's client's default.
  void StartServer(printserver::PrintServerConfig config) {
    mServer = std::make_unique<printserver::PrintServer>(std::move(config));
    ASSERT_TRUE(mServer->start());
    meltrin_set_default_port(mServer->port());
  }
  // A server that accepts and never answers: a fetch from it runs until
  // it is stopped.
  void StartSilentServer() {
    printserver::PrintServerConfig config;
    config.silent = true;
    StartServer(std::move(config));
  }
  // Lists the printer at the address in the preferences list.
  static void ListPrinter(const char* address, bool twoWay) {
    VEKMeltrinPrinterPList list;
    CString name("Office"), server(address);
    ASSERT_TRUE(list.Add(&name, &server, twoWay));
    ASSERT_TRUE(list.Save());
  }
  static bool ListedTwoWay() {
    VEKMeltrinPrinterPList list;
    return list.getIPEnabled(CFSTR("Office"));
  }
  bool AwaitReady(double seconds = 30) {
    return headless::PumpUntil([&] { return mPanel->CanHandle(); }, seconds);
  }
  ControlRef Find(OSType signature, SInt32 id) const { return headless::FindControl(mWindow, signature, id); }
  ControlRef Find(const ControlID& id) const { return Find(id.signature, id.id); }
  ControlRef SettingsButton() const { return Find(kExpertSettingsControl); }
  std::string Keyword() const {
    char keyword[256] = {};
    mData->GetColorModeValueKeyword(keyword, sizeof keyword);
    return keyword;
  }
  int32_t ModeValue() const {
    int32_t mode = 0;
    mData->GetColorModeValue(mode);
    return mode;
  }
  // The expert item of the keyword in the features' finished list.
  PigmoraItem* ExpertItem(const char* keyword) const {
    PigmoraItemList* list = mData->GetColorFeatures()->getExpertColorFeatures();
    for (PigmoraItem* item = list ? list->firstItem() : nullptr; item; item = item->next())
      if (item->getFeatureKeyword() && std::string(item->getFeatureKeyword()) == keyword) return item;
    return nullptr;
  }

  TempHome mHome;
  TestWindow mWindow{560, 400};
  ControlRef mPane = nullptr;
  IBNibRef mNib = nullptr;
  std::unique_ptr<printserver::PrintServer> mServer;
  std::unique_ptr<ColourSession> mSession;
  std::unique_ptr<PigmoraData> mData;
  std::unique_ptr<UI_Panel> mPanel;
};

// The example PPD's pane items are a pop-up and a boolean: slot 1 shows the
// pop-up, slot 2 the check box, the rest nothing at all.
TEST_F(ColourPane, ThePanesOptionsTakeTheirSlotsInListOrder) {
  Build();
  ControlRef brightness = Find(kPaneControlSignature, 103);
  ASSERT_NE(brightness, nullptr);
  const headless::ControlState popup = headless::StateOf(brightness);
  EXPECT_EQ(popup.title, "Brightness: ");
  EXPECT_EQ(GetControlMaximum(brightness), 4) << "three options: the count plus one";
  EXPECT_EQ(GetControlValue(brightness), 2) << "Normal, the second option";
  ControlRef smoothing = Find(kPaneControlSignature, 304);
  ASSERT_NE(smoothing, nullptr);
  EXPECT_EQ(headless::StateOf(smoothing).title, "Image Smoothing");
  EXPECT_EQ(GetControlValue(smoothing), 0);
  EXPECT_TRUE(headless::StateOf(smoothing).visible);
  for (SInt32 id : {104, 105, 106, 107, 303, 305, 306, 307})
    EXPECT_EQ(Find(kPaneControlSignature, id), nullptr) << "a slot without its item offers nothing: " << id;

  EXPECT_EQ(headless::StateOf(Find(kColorModeBox)).title, "Print Mode");
  EXPECT_EQ(headless::StateOf(Find(kStandardRadioControl)).title, "Standard Colour");
  EXPECT_EQ(headless::StateOf(Find(kGrayscaleRadioControl)).title, "Greyscale");
  EXPECT_EQ(headless::StateOf(Find(kExpertRadioControl)).title, "Expert Colour");
  EXPECT_EQ(GetControlValue(Find(kStandardRadioControl)), 1) << "no mode kept: the PPD's default is standard";
  EXPECT_EQ(ModeValue(), kStandardPrintMode);

  // Everything sits in the grown pane, the settings button 20 pixels inside
  // the box's right edge.
  Rect pane{}, box{}, button{};
  GetControlBounds(mPane, &pane);
  GetControlBounds(Find(kColorModeBox), &box);
  GetControlBounds(SettingsButton(), &button);
  EXPECT_EQ(button.right, box.right - 20);
  for (const headless::ControlState& c : headless::Controls(mWindow)) {
    ControlRef parent = nullptr;
    for (ControlRef up = c.control; up && up != mPane; up = parent)
      if (GetSuperControl(up, &parent) != noErr) parent = nullptr;
    if (c.control == mPane || !c.visible || !parent) continue;
    EXPECT_GE(c.bounds.top, pane.top);
    EXPECT_LE(c.bounds.bottom, pane.bottom) << headless::StateOf(c.control).title;
  }
}

// The text the control drew the last time it was drawn into the window.
std::string LastDrawnText(WindowRef window, ControlRef control) {
  std::string text;
  bool mine = false;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    if (item.op == headless::DisplayOp::Control) {
      mine = item.control == control;
      if (mine) text.clear();
    } else if (mine && item.op == headless::DisplayOp::Text) {
      text += item.text;
    }
  }
  return text;
}

// Three pane items (the pop-ups first, then the boolean), the first a
// pop-up of four options whose name of 200 accented letters (Latin-1 in
// the PPD, 400 bytes of UTF-8) makes a title cut to 255 bytes without
// splitting a letter, which the pop-up keeps and shows cut further with an
// ellipsis where its value needs the room; its maximum is five; slots 4
// and 5 get nothing.
TEST_F(ColourPane, APopUpsTitleIsCutAndItsMaximumIsTheCountPlusOne) {
  Models models;
  std::string name;
  for (int i = 0; i < 200; ++i) name += '\xE9';
  const std::string ppd = models.Write(
      ColourPPD(ColorMode() + PopupDecl("*QWPureBlack", "Pure Black", {{"On", "On", ""}, {"Off", "Off", ""}}, "On") +
                PopupDecl("*QWBrightness", name,
                          {{"L2", "Lightest", ""}, {"L1", "Lighter", ""}, {"N", "Normal", ""}, {"D1", "Darker", ""}},
                          "D1") +
                BooleanDecl("*QWImageSmooth", "Smoothing", true) +
                PopupDecl("*QWSeparations", "Separations", {{"Off", "Off", ""}, {"On", "On", ""}}, "Off")),
      "TRV9000.PPD");
  Build(ppd);
  ControlRef first = Find(kPaneControlSignature, 103);
  ASSERT_NE(first, nullptr);
  PigmoraItem* brightness = mData->GetColorFeatures()->getPigmoraPaneFeatures()->findByKeyword("*QWBrightness");
  ASSERT_NE(brightness, nullptr);
  char cut[kMaxPopupTitle + 1];
  UI_PigmoraControls::PrepForPopup(brightness->getFeatureDisplayName(), cut, sizeof cut);
  EXPECT_EQ(std::strlen(cut), kMaxPopupTitle) << "127 two-byte letters and the colon";
  EXPECT_EQ(cut[kMaxPopupTitle - 1], ':');
  EXPECT_EQ(headless::StateOf(first).title, cut);
  const std::string shown = LastDrawnText(mWindow, first);
  const std::string end = "\u2026 Darker";
  ASSERT_GT(shown.size(), end.size());
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
  EXPECT_EQ(std::string(cut).rfind(shown.substr(0, shown.size() - end.size()), 0), 0u) << shown;
  CFOwned<CFStringRef> whole(CFStringCreateWithCString(nullptr, cut, kCFStringEncodingUTF8));
  EXPECT_NE(whole.get(), nullptr) << "no letter cut in two";
  EXPECT_EQ(GetControlMaximum(first), 5);
  EXPECT_EQ(GetControlValue(first), 4);
  EXPECT_EQ(headless::StateOf(Find(kPaneControlSignature, 104)).title, "Separations: ");
  EXPECT_EQ(GetControlValue(Find(kPaneControlSignature, 305)), 1);
  for (SInt32 id : {105, 106, 107, 303, 304, 306, 307}) EXPECT_EQ(Find(kPaneControlSignature, id), nullptr) << id;

  char buffer[8];
  UI_PigmoraControls::PrepForPopup("Helligkeit\xC3\xA4", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Helligk");
  UI_PigmoraControls::PrepForPopup("Hell\xC3\xA4", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Hell\xC3\xA4:") << "a character is never cut in two";
  UI_PigmoraControls::PrepForPopup("Hel\xC3\xA4x", buffer, 5);
  EXPECT_STREQ(buffer, "Hel") << "a character is never cut in two";
}

// A pop-up with a short title and long choices: its title is whole, one
// space before the value, beside a short value and beside a long one that
// leaves it room, and is cut only
// as much as a longer one needs ("Brig…": "Brigh…" would not fit), from the
// pane's first picture on to each choice and back; the value shows whole
// and the control keeps its whole title throughout.
TEST_F(ColourPane, APopUpsTitleGivesWayOnlyToTheValueItShows) {
  Models models;
  const std::string lighter = "Lighter, fit for thin or light stock, with less fill";
  const std::string darker = "Darker, for heavy art papers that take up lots of ink";
  const std::string ppd = models.Write(
      ColourPPD(ColorMode() + PopupDecl("*QWPureBlack", "Pure Black", {{"On", "On", ""}, {"Off", "Off", ""}}, "On") +
                PopupDecl("*QWBrightness", "Brightness",
                          {{"Lighter", lighter, ""}, {"Normal", "Normal", ""}, {"Darker", darker, ""}}, "Darker")),
      "TRV9000.PPD");
  Build(ppd);
  ASSERT_FALSE(HasFatalFailure());
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  ControlRef popup = Find(kPaneControlSignature, 103);
  ASSERT_NE(popup, nullptr);
  PigmoraItem* brightness = mData->GetColorFeatures()->getPigmoraPaneFeatures()->findByKeyword("*QWBrightness");
  ASSERT_NE(brightness, nullptr);
  const struct {
    MenuItemIndex chosen;  // 0: as built
    std::string shown;
  } steps[] = {{0, "Brig\u2026 " + darker},
               {2, "Brightness: Normal"},
               {1, "Brightness: " + lighter},
               {3, "Brig\u2026 " + darker},
               {2, "Brightness: Normal"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.chosen);
    if (step.chosen) {
      ASSERT_GE(headless::ChooseMenuItem(popup, step.chosen), 0);
      headless::PumpEvents();
      EXPECT_EQ(brightness->getValue(), step.chosen);
    }
    EXPECT_EQ(LastDrawnText(mWindow, popup), step.shown);
    EXPECT_EQ(headless::StateOf(popup).title, "Brightness: ");
  }
}

// What the user chooses on the pane goes into the items at once.
TEST_F(ColourPane, ThePanesControlsWriteTheirItems) {
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  PigmoraPaneItemList* items = mData->GetColorFeatures()->getPigmoraPaneFeatures();
  PigmoraItem* brightness = items->firstItem();
  PigmoraItem* smoothing = brightness->next();
  ASSERT_GE(headless::ChooseMenuItem(Find(kPaneControlSignature, 103), 3), 0);
  headless::PumpEvents();
  EXPECT_EQ(brightness->getValue(), 3u);
  EXPECT_STREQ(brightness->getValueKeyword(), "Darker");
  ASSERT_GE(headless::Click(Find(kPaneControlSignature, 304)), 0);
  headless::PumpEvents();
  EXPECT_EQ(smoothing->getValue(), 1u);
  ASSERT_GE(headless::Click(Find(kPaneControlSignature, 304)), 0);
  headless::PumpEvents();
  EXPECT_EQ(smoothing->getValue(), 0u);
  EXPECT_EQ(headless::BeepCount(), 0);
}

// Each print mode sets the colour-mode control, the radios, the kept mode
// and whether the expert settings go back to their defaults.
TEST_F(ColourPane, PrintModesSetTheColourModeAndTheExpertDefaults) {
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  struct Case {
    const ControlID& radio;
    const char* keyword;
    int32_t mode;
    bool defaults;
  } cases[] = {{kGrayscaleRadioControl, "Grayscale", kGrayscalePrintMode, true},
               {kExpertRadioControl, "CMYK", kExpertPrintMode, false},
               {kStandardRadioControl, "CMYK", kStandardPrintMode, true}};
  for (const Case& c : cases) {
    PigmoraItem* black = ExpertItem("*QWPureBlack");
    ASSERT_NE(black, nullptr);
    black->setValue(2);  // Off, not the default
    ASSERT_GE(headless::Click(Find(c.radio)), 0);
    headless::PumpEvents();
    EXPECT_EQ(Keyword(), c.keyword) << c.radio.id;
    EXPECT_EQ(ModeValue(), c.mode) << c.radio.id;
    for (const ControlID* id : {&kStandardRadioControl, &kExpertRadioControl, &kGrayscaleRadioControl})
      EXPECT_EQ(GetControlValue(Find(*id)), id == &c.radio ? 1 : 0) << c.radio.id << " " << id->id;
    EXPECT_EQ(black->getValue(), c.defaults ? 1u : 2u) << c.radio.id;
  }
  // The summary's first line follows the mode.
  CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
  CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
  ASSERT_TRUE(mData->ReportColorMode(title, value));
  EXPECT_EQ(utf8(title), "Print Mode");
  EXPECT_EQ(utf8(value), "Standard Colour");
}

// The first Show hands the PPD's finished list to the expert dialog and
// makes the pane ready.
TEST_F(ColourPane, TheFirstShowHandsTheListOver) {
  Build();
  EXPECT_FALSE(mPanel->CanHandle()) << "not ready before the first Show";
  EXPECT_FALSE(IsControlEnabled(SettingsButton()));
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  EXPECT_TRUE(IsControlEnabled(SettingsButton()));
  EXPECT_TRUE(mPanel->ExpertDialog()->areItemsCurrent());
  EXPECT_EQ(mPanel->ExpertDialog()->itemList(), mData->GetColorFeatures()->getExpertColorFeatures());
}

// While a fetch runs the pane refuses clicks on its controls with one beep
// (its handler sits on the window, the box and the option controls, and
// Show came twice), and the expert dialog holds no list; the address
// panel's controls stay usable, and switching two-way off ends the wait
// without an alert and with two-way off in the preferences.
TEST_F(ColourPane, WhileAFetchRunsThePaneIsLockedButTwoWayCanBeSwitchedOff) {
  StartSilentServer();
  ListPrinter("127.0.0.1", true);
  Build();
  mPanel->Show();
  mPanel->Hide();
  mPanel->Show();
  headless::PumpEvents();
  ASSERT_TRUE(mData->GetColorFeatures()->isFetching()) << "two-way on: the fetch from the server runs";
  EXPECT_FALSE(mPanel->CanHandle());
  EXPECT_FALSE(mPanel->ExpertDialog()->areItemsCurrent());
  EXPECT_FALSE(IsControlEnabled(SettingsButton()));
  UI_IPAddressPanel* address = mPanel->AddressPanel();
  EXPECT_TRUE(address->isTwoWayOn());
  EXPECT_STREQ(address->address(), "127.0.0.1");

  ControlRef brightness = Find(kPaneControlSignature, 103);
  for (ControlRef control : {brightness, Find(kPaneControlSignature, 304), Find(kGrayscaleRadioControl)}) {
    headless::ResetBeeps();
    const SInt16 before = GetControlValue(control);
    if (control == brightness)
      headless::ChooseMenuItem(control, 1);
    else
      headless::Click(control);
    headless::PumpEvents();
    EXPECT_EQ(headless::BeepCount(), 1) << headless::StateOf(control).title;
    EXPECT_EQ(GetControlValue(control), before) << headless::StateOf(control).title;
  }
  EXPECT_EQ(ModeValue(), kStandardPrintMode);
  headless::ResetBeeps();
  EXPECT_EQ(mPanel->ProcessCommandEvent({0, FOUR_CHAR_CODE("EClr"), {nullptr, 0}}, nullptr), noErr);
  EXPECT_EQ(headless::BeepCount(), 1) << "no list to show";
  EXPECT_EQ(ModeValue(), kStandardPrintMode);

  headless::ResetBeeps();
  std::vector<std::string> alerts;
  headless::AddResponder("Two Line Sheet", RecordAlert(alerts));
  EXPECT_FALSE(address->setCheckBoxState(false)) << "two-way is off";
  ASSERT_TRUE(AwaitReady());
  headless::PumpEvents(0.2);
  EXPECT_TRUE(alerts.empty()) << "the fetch the user stopped raises no alert";
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_FALSE(address->isTwoWayOn());
  EXPECT_FALSE(ListedTwoWay());
  EXPECT_TRUE(mPanel->ExpertDialog()->areItemsCurrent());
  headless::ClearResponders();
}

// A fetch replaced by another (an address change starts one while the
// first still waits for the server) leaves nothing behind: no alert, and
// two-way stays on, in the panel and in the preferences.
TEST_F(ColourPane, AReplacedFetchLeavesNoAlertAndTwoWayOn) {
  StartSilentServer();
  ListPrinter("127.0.0.1", true);
  Build();
  std::vector<std::string> alerts;
  headless::AddResponder("Two Line Sheet", RecordAlert(alerts));
  mPanel->Show();
  headless::PumpEvents();
  ASSERT_TRUE(mData->GetColorFeatures()->isFetching());
  const UInt32 first = mData->GetColorFeatures()->currentFetch();
  mPanel->SettingsChanged();
  EXPECT_NE(mData->GetColorFeatures()->currentFetch(), first);
  headless::PumpEvents(0.5);
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(mPanel->AddressPanel()->isTwoWayOn());
  EXPECT_TRUE(ListedTwoWay());
  EXPECT_FALSE(mPanel->CanHandle()) << "the second fetch still runs";
  headless::ClearResponders();
}

// A fetch that fails (the server does not offer the colour product): one
// alert with the error's text, two-way switched off (also in the
// preferences), and the pane falls back to the PPD's items.
TEST_F(ColourPane, AFetchErrorIsShownOnceAndSwitchesTwoWayOff) {
  printserver::PrintServerConfig config;
  std::string error;
  ASSERT_TRUE(printserver::loadServerData(kColourPrinter, &config.data, &error)) << error;
  config.data.features = {{"DUPLEX", "true"}};  // the colour product not among them
  StartServer(std::move(config));
  ListPrinter("127.0.0.1", true);
  Build();
  std::vector<std::string> alerts;
  headless::AddResponder("Two Line Sheet", RecordAlert(alerts));
  mPanel->Show();
  ASSERT_TRUE(headless::PumpUntil([&] { return !alerts.empty(); }, 30));
  ASSERT_TRUE(AwaitReady());
  headless::PumpEvents(0.2);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "The print server does not offer expert colour settings for this printer.");
  EXPECT_FALSE(mPanel->AddressPanel()->isTwoWayOn());
  EXPECT_FALSE(ListedTwoWay());
  EXPECT_FALSE(mPanel->ExpertDialog()->isServerMode());
}

// An error code without a text of its own still gives an alert, with the
// code's number in it.
TEST_F(ColourPane, AnUnknownErrorCodeGivesAGenericAlertWithItsNumber) {
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  std::vector<std::string> alerts;
  headless::AddResponder("Two Line Sheet", RecordAlert(alerts));
  mData->GetColorFeatures()->setPigmoraErr(77);
  EXPECT_FALSE(mPanel->UpdateExpertColorUI());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("77"), std::string::npos) << alerts[0];
  mData->GetColorFeatures()->setPigmoraErr(0);
}

// The stored address and two-way switch come back into the address panel
// at each Show; a new address typed in the panel is stored with them.
TEST_F(ColourPane, TheAddressPanelFollowsThePreferences) {
  ListPrinter("printserver.example", false);
  Build();
  mPanel->Show();
  ASSERT_TRUE(AwaitReady());
  EXPECT_STREQ(mPanel->AddressPanel()->address(), "printserver.example");
  EXPECT_FALSE(mPanel->AddressPanel()->isTwoWayOn());

  headless::AddResponder(kTwoWayCommDialogName, [](WindowRef dialog) {
    for (const headless::ControlState& c : headless::Controls(dialog)) {
      if (c.kind.kind != kControlKindEditText || !c.visible) continue;
      CFStringRef text = CFSTR("10.0.0.9");
      SetControlData(c.control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
      break;
    }
    for (const headless::ControlState& c : headless::Controls(dialog))
      if (c.kind.kind == kControlKindPushButton && c.command == kHICommandOK) headless::Click(c.control);
  });
  ASSERT_EQ(mPanel->AddressPanel()->ShowTwoWayCommuncationsDialog(), FOUR_CHAR_CODE("ok  "));
  headless::PumpEvents();
  VEKMeltrinPrinterPList list;
  EXPECT_EQ(utf8(list.Find(CFSTR("Office"))), "10.0.0.9");
}

}  // namespace
