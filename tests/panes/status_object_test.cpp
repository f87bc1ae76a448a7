// The printer-status pane object through the bundle's own interface, as the
// Print dialog calls it: whether it applies, Sync both ways, the summary's
// output pointers. No query runs here (the pane is never opened).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "../foundation/print_session.h"
#include "../platform/ui_test_util.h"
#include "../support/temp_home.h"
#include "bundle_interface.h"
#include "platform/printing.h"
#include "status_test_util.h"

namespace {

using namespace statora;

using status_test::kExamplePPD;
using status_test::kStatoraPath;

class StatusObject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mStatora.IsValid());
    mPane = userPane(mWindow, rect(0, 0, 200, 525));
    ASSERT_EQ(ops()->Prologue(&mContext, &mCreator, &mKind, &mTitle, &mWidth, &mHeight), noErr);
  }
  void TearDown() override {
    if (mContext) {
      EXPECT_EQ(ops()->Terminate(mContext, noErr), noErr);
    }
    if (mKind) CFRelease(mKind);
  }
  const PlugInIntfVTable* ops() const { return mStatora.ops(); }
  UInt16 PaneControls() const {
    UInt16 count = 0;
    CountSubControls(mPane, &count);
    return count;
  }

  TempHome mHome;
  BundleInterface mStatora{kStatoraPath};
  TestWindow mWindow{560, 300};
  ControlRef mPane = nullptr;
  PMPDEContext mContext = nullptr;
  OSType mCreator = 0;
  CFStringRef mKind = nullptr, mTitle = nullptr;
  UInt32 mWidth = 0, mHeight = 0;
};

TEST_F(StatusObject, PrologueGivesTheTitleSizeAndCreator) {
  EXPECT_EQ(utf8(mTitle), "Printer Status");
  EXPECT_EQ(utf8(mKind), "com.vek.print.pde.Statora");
  EXPECT_EQ(mCreator, FOUR_CHAR_CODE("VEK2"));
  EXPECT_EQ(mWidth, 525u);
  EXPECT_EQ(mHeight, 260u);
}

TEST_F(StatusObject, APrinterNotInTheBundlesListGetsNoPane) {
  TestPrintSession session("Office", VEK_FIXTURES "/printing/unlisted.ppd");
  PMPDEFlags flags = 0;
  EXPECT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), 1);
  EXPECT_EQ(PaneControls(), 0) << "a pane that does not apply holds no controls";
  EXPECT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, nullptr), 1) << "no session";
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(ops()->GetSummaryText(mContext, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr) << "no pane data: no lines";
}

// The summary tests its output pointers before it writes through them.
TEST_F(StatusObject, TheSummaryNeedsBothOutputs) {
  TestPrintSession session("Office", kExamplePPD.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  EXPECT_GT(PaneControls(), 0);
  CFArrayRef untouched = reinterpret_cast<CFArrayRef>(uintptr_t(0x1));
  CFArrayRef titles = untouched;
  EXPECT_EQ(ops()->GetSummaryText(mContext, &titles, nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(titles, untouched);
  EXPECT_EQ(ops()->GetSummaryText(mContext, nullptr, nullptr), kPMInvalidPDEContext);
  CFArrayRef values = nullptr;
  titles = nullptr;
  ASSERT_EQ(ops()->GetSummaryText(mContext, &titles, &values), noErr);
  ASSERT_NE(titles, nullptr);
  ASSERT_EQ(CFArrayGetCount(titles), 1);
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, 0))), "N/A");
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, 0))), "N/A");
  CFRelease(titles);
  CFRelease(values);
}

// Sync stores the option model and no PostScript; a re-initialising Sync
// whose PPD is gone returns 1 and leaves the pane without controls.
TEST_F(StatusObject, SyncStoresTheModelAndReinitialisesFromThePPD) {
  ppdparse::Texts texts;
  std::string ppd;
  {
    std::ifstream example(kExamplePPD);
    std::stringstream text;
    text << example.rdbuf();
    ppd = texts.Write(text.str(), "TRV9000.PPD");
  }
  TestPrintSession session("Office", ppd.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  ASSERT_EQ(ops()->Sync(mContext, session, false), noErr);
  CFDataRef model = nullptr;
  EXPECT_EQ(PMTicketGetCFData(session.Settings(), kPMTopLevel, kPMTopLevel, CFSTR("com.vek.print.pde.Statora"), &model),
            noErr);
  CFStringRef path = nullptr;
  EXPECT_EQ(PMTicketGetCFString(session.Settings(), kPMTopLevel, kPMTopLevel,
                                CFSTR("VEK.PSData.com.vek.print.pde.Statora"), &path),
            kPMKeyNotFound);

  EXPECT_EQ(ops()->Sync(mContext, session, true), noErr) << "parsed again";
  EXPECT_GT(PaneControls(), 0);
  ASSERT_EQ(unlink(ppd.c_str()), 0);
  EXPECT_EQ(ops()->Sync(mContext, session, true), 1);
  EXPECT_EQ(PaneControls(), 0);
  EXPECT_EQ(ops()->Sync(mContext, nullptr, false), 1) << "no session";
  EXPECT_EQ(ops()->Sync(mContext, session, false), noErr) << "without a model nothing is stored";
}

// The pane takes the size it declares at build, from the smaller pane the
// test gives it, and keeps it through any number of rebuilds.
TEST_F(StatusObject, APaneBuiltAgainKeepsItsSize) {
  TestPrintSession session("Office", kExamplePPD.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  const Rect declared = {0, 0, SInt16(mHeight), SInt16(mWidth)};
  Rect bounds{};
  EXPECT_TRUE(EqualRect(GetControlBounds(mPane, &bounds), &declared))
      << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom;
  for (int rebuild = 1; rebuild <= 3; ++rebuild) {
    ASSERT_EQ(ops()->Sync(mContext, session, true), noErr);
    EXPECT_TRUE(EqualRect(GetControlBounds(mPane, &bounds), &declared))
        << "rebuild " << rebuild << ": " << bounds.left << "," << bounds.top << "," << bounds.right << ","
        << bounds.bottom;
  }
}

// Against a server that accepts and never answers, the query the pane runs
// holds neither a re-initialising Sync nor Terminate: both stop it and go
// on. (That the stop ends the query on its cancel, whatever the client's
// time-outs, the panel's own cases show, where the time-outs last a day; the
// bundle's copy of the client keeps its own.) The bundle's client reads the
// server's port from meltrin.conf in the working directory when first used,
// here.
TEST_F(StatusObject, ReinitialisingAndTerminatingStopTheQuery) {
  SilentServerForBundle server(false);
  TestPrintSession session("Office", kExamplePPD.c_str());
  PMPDEFlags flags = 0;
  ASSERT_EQ(ops()->Initialize(mContext, &flags, 0, mPane, session), noErr);
  ASSERT_EQ(ops()->Open(mContext), noErr);  // the query starts and hangs in its connect
  EXPECT_EQ(ops()->Sync(mContext, session, true), noErr);  // a new panel, shown: another query
  EXPECT_EQ(ops()->Terminate(mContext, noErr), noErr);
  mContext = nullptr;
}

}  // namespace
