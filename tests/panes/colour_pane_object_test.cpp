// The colour pane object through the bundle's own interface, as the Print
// dialog calls it: whether it applies, the summary, Sync both ways (the
// colour mode, the injection entries and the saved model, found again by
// the next pane), and the bound that a fetch from a server that never
// answers keeps on Sync and Terminate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/print_session.h"
#include "../platform/ui_test_util.h"
#include "ExpertColorFeatures.h"
#include "bundle_interface.h"
#include "colour/UI_Panel.h"
#include "colour/UI_PigmoraControls.h"
#include "colour_test_util.h"
#include "platform/printing.h"

namespace {

using namespace colour_test;
using namespace pigmora;

const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
const std::string kPigmoraID = "com.vek.print.pde.Pigmora";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ColourObject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mPigmora.IsValid());
    mPane = userPane(mWindow, rect(0, 0, 284, 525));
    Prologue();
  }
  void TearDown() override {
    Terminate();
    if (mKind) CFRelease(mKind);
  }
  void Prologue() {
    if (mKind) CFRelease(mKind);
    mKind = nullptr;
    ASSERT_EQ(ops()->Prologue(&mContext, &mCreator, &mKind, &mTitle, &mWidth, &mHeight), noErr);
  }
  void Terminate() {
    if (mContext) {
      EXPECT_EQ(ops()->Terminate(mContext, noErr), noErr);
    }
    mContext = nullptr;
  }
  const PlugInIntfVTable* ops() const { return mPigmora.ops(); }
  UInt16 PaneControls() const {
    UInt16 count = 0;
    CountSubControls(mPane, &count);
    return count;
  }
  // The summary, "title: value" per line.
  std::vector<std::string> Summary() {
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(ops()->GetSummaryText(mContext, &titles, &values), noErr);
    std::vector<std::string> lines;
    for (CFIndex i = 0; titles && i < CFArrayGetCount(titles); ++i)
      lines.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i))) + ": " +
                      utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i))));
    if (titles) CFRelease(titles);
    if (values) CFRelease(values);
    return lines;
  }
  static bool ColorMode(TestPrintSession& session, SInt32& mode) {
    return PMTicketGetSInt32(session.Settings(), kPMTopLevel, kPMTopLevel,
                             CFSTR("com.vek.print.pde.Pigmora.ColorMode"), &mode) == noErr;
  }
  ControlRef Find(OSType signature, SInt32 id) const { return headless::FindControl(mWindow, signature, id); }
  ControlRef Find(const ControlID& id) const { return Find(id.signature, id.id); }

  TempHome mHome;
  ppdparse::Texts mTexts;  // copies of the example PPD that a test may change
  BundleInterface mPigmora{kColourBundlePath};
  TestWindow mWindow{560, 400};
  ControlRef mPane = nullptr;
  PMPDEContext mContext = nullptr;
  OSType mCreator = 0;
  CFStringRef mKind = nullptr, mTitle = nullptr;
  UInt32 mWidth = 0, mHeight = 0;
};

TEST_F(ColourObject, PrologueGivesTheTitleSizeAndCreator) {
  EXPECT_EQ(utf8(mTitle), "Colour");
  EXPECT_EQ(utf8(mKind), kPigmoraID);
  EXPECT_EQ(mCreator, FOUR_CHAR_CODE("VEK1"));
  EXPECT_EQ(mWidth, 525u);
  EXPECT_EQ(mHeight, 284u) << "room for the five option slots";
}

// A printer whose PPD the bundle does not list: no pane, no controls, and
// the pane's injection item leaves the ticket; the other operations then do
// nothing.
TEST_F(ColourObject, APrinterNotInTheBundlesListGetsNoPaneAndLosesTheInjectionItem) {
  TestPrintSession session("Office", VEK_FIXTURES "/printing/unlisted.ppd");
  const CFStringRef key = CFSTR("VEK.PSData.com.vek.print.pde.Pigmora");
  ASSERT_EQ(PMTicketSetCFString(session.Settings(), CFSTR("com.vek.print.pde.Pigmora"), key, CFSTR("/tmp/old"),
                                false),
            noErr);
  PMPDEFlags flags = 0;
  EXPECT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), 1);
  EXPECT_EQ(PaneControls(), 0);
  CFStringRef path = nullptr;
  EXPECT_EQ(PMTicketGetCFString(session.Settings(), kPMTopLevel, kPMTopLevel, key, &path), kPMKeyNotFound);
  EXPECT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, nullptr), 1) << "no session";

  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(ops()->GetSummaryText(mContext, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(ops()->GetSummaryText(mContext, nullptr, nullptr), noErr) << "no colour data: nothing to hand out";
  EXPECT_EQ(ops()->Sync(mContext, session, false), noErr);
  SInt32 mode = 0;
  EXPECT_FALSE(ColorMode(session, mode)) << "nothing written";
  EXPECT_EQ(ops()->Open(mContext), noErr);
  EXPECT_EQ(ops()->Close(mContext), noErr);
  EXPECT_EQ(ops()->Sync(mContext, nullptr, false), 1) << "no session";
}

TEST_F(ColourObject, TheSummaryNeedsBothOutputsAndStartsWithThePrintMode) {
  TestPrintSession session("Office", kExamplePPD.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  CFArrayRef untouched = reinterpret_cast<CFArrayRef>(uintptr_t(0x1));
  CFArrayRef titles = untouched;
  EXPECT_EQ(ops()->GetSummaryText(mContext, &titles, nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(titles, nullptr) << "an output given is cleared first";
  const std::vector<std::string> lines = Summary();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Print Mode: Standard Colour");
  EXPECT_EQ(lines[1], "Brightness: Normal");
  EXPECT_EQ(lines[2], "Image Smoothing: Off");
  EXPECT_EQ(Summary(), lines) << "a second summary gives the same lines";
}

// The user picks greyscale and a lighter print: Sync writes the mode, the
// entries and the model; the next pane for the session shows both again
// (the model restored from the ticket, not parsed: the PPD's default
// brightness is Normal).
TEST_F(ColourObject, SyncKeepsTheChoicesForTheNextPane) {
  const std::string ppd = mTexts.Write(ReadFile(kExamplePPD), "TRV9000.PPD");
  TestPrintSession session("Office", ppd.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  ASSERT_EQ(ops()->Open(mContext), noErr);
  ASSERT_TRUE(headless::PumpUntil([&] { return IsControlEnabled(Find(kExpertSettingsControl)); }, 30));
  ASSERT_GE(headless::Click(Find(kGrayscaleRadioControl)), 0);
  ASSERT_GE(headless::ChooseMenuItem(Find(kPaneControlSignature, 103), 1), 0);
  headless::PumpEvents();
  ASSERT_EQ(ops()->Sync(mContext, session, false), noErr);
  SInt32 mode = 0;
  ASSERT_TRUE(ColorMode(session, mode));
  EXPECT_EQ(mode, kGrayscalePrintMode);
  const std::vector<std::string> entries = InjectedEntries(session.Settings(), CFSTR("VEK.PSData.com.vek.print.pde.Pigmora"));
  EXPECT_NE(std::find(entries.begin(), entries.end(), "-9: *QWColorMode"), entries.end());
  bool grey = false, lighter = false;
  for (const std::string& e : entries) {
    grey |= e.find("81: %%BeginFeature: *QWColorMode Grayscale") == 0;
    lighter |= e.find("81: %%BeginFeature: *QWBrightness Lighter") == 0;
  }
  EXPECT_TRUE(grey && lighter) << ::testing::PrintToString(entries);
  CFDataRef model = nullptr;
  EXPECT_EQ(PMTicketGetCFData(session.Settings(), kPMTopLevel, kPMTopLevel, CFSTR("com.vek.print.pde.Pigmora"), &model),
            noErr);
  ASSERT_EQ(ops()->Close(mContext), noErr);
  Terminate();

  Prologue();
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  EXPECT_EQ(GetControlValue(Find(kGrayscaleRadioControl)), 1);
  EXPECT_EQ(GetControlValue(Find(kStandardRadioControl)), 0);
  EXPECT_EQ(GetControlValue(Find(kPaneControlSignature, 103)), 1) << "Lighter, from the saved model";
  EXPECT_EQ(Summary()[0], "Print Mode: Greyscale");
}

// A re-initialising Sync while the pane is shown builds the panel again in
// the bounds Initialize found, shows it, and leaves no controls of the old
// panel behind; without a PPD it fails and the pane holds nothing.
TEST_F(ColourObject, ReinitialisingRebuildsThePanelInItsPlace) {
  const std::string ppd = mTexts.Write(ReadFile(kExamplePPD), "TRV9000.PPD");
  TestPrintSession session("Office", ppd.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  ASSERT_EQ(ops()->Open(mContext), noErr);
  Rect built{};
  GetControlBounds(mPane, &built);
  const UInt16 controls = PaneControls();
  ASSERT_GT(controls, 0);
  EXPECT_EQ(ops()->Sync(mContext, session, true), noErr);
  Rect rebuilt{};
  GetControlBounds(mPane, &rebuilt);
  EXPECT_EQ(PaneControls(), controls);
  EXPECT_TRUE(rebuilt.top == built.top && rebuilt.bottom == built.bottom && rebuilt.right == built.right);
  EXPECT_TRUE(headless::PumpUntil([&] { return IsControlEnabled(Find(kExpertSettingsControl)); }, 30))
      << "the new panel was shown";

  ASSERT_EQ(unlink(ppd.c_str()), 0);
  EXPECT_EQ(ops()->Sync(mContext, session, true), memFullErr);
  EXPECT_EQ(PaneControls(), 0);
  EXPECT_EQ(ops()->Sync(mContext, session, false), noErr) << "without a model nothing is written";
  EXPECT_EQ(Summary().size(), 0u);
}

// Against a server that accepts and never answers, the fetch the pane runs
// holds neither the summary nor Sync (which wait for it, then stop it), a
// rebuild or Terminate. (That each ends the fetch on its cancel, whatever
// the client's time-outs, the pane data's own cases show, where the
// time-outs last a day; the bundle's copy of the client keeps its own.) The
// bundle's client reads the server's port from meltrin.conf in the working
// directory when first used, here.
TEST_F(ColourObject, AFetchThatNeverEndsHoldsNothing) {
  SilentServerForBundle server(true);
  TestPrintSession session("Office", kExamplePPD.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  ASSERT_EQ(ops()->Open(mContext), noErr);
  headless::PumpEvents();  // the two-way switch's command starts the fetch from the server
  EXPECT_FALSE(IsControlEnabled(Find(kExpertSettingsControl))) << "the fetch runs";
  EXPECT_FALSE(Summary().empty()) << "the summary waits for the fetch, then stops it";
  ASSERT_EQ(ops()->Close(mContext), noErr);
  ASSERT_EQ(ops()->Open(mContext), noErr);
  headless::PumpEvents();  // a new fetch from the server
  EXPECT_EQ(ops()->Sync(mContext, session, false), noErr);
  SInt32 mode = 0;
  EXPECT_TRUE(ColorMode(session, mode));
  EXPECT_FALSE(InjectedEntries(session.Settings(), CFSTR("VEK.PSData.com.vek.print.pde.Pigmora")).empty()) << "the entries of the PPD's items";

  headless::PumpEvents();
  EXPECT_EQ(ops()->Sync(mContext, session, true), noErr);
  headless::PumpEvents();  // the new panel's fetch starts
  Terminate();
}

}  // namespace
