// Finding the current printer's PPD through the print session.
#include <gtest/gtest.h>

#include <string>

#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"
#include "ppd/DisplayOptions.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXGroup.h"
#include "ppd/VEKPPD.h"
#include "print_session.h"

namespace {

const std::string kPPD = std::string(VEK_FIXTURES) + "/printing/cupsok.ppd";
const std::string kPrinting = std::string(VEK_FIXTURES) + "/printing/";
#define kTestPaneID CFSTR("com.vek.test.TestPane")

// Gives a document back when the test ends.
struct Document {
  VEKPPD* ppd;
  ~Document() {
    if (ppd) ppd->Release();
  }
};

bool HasError(VEKPPD& document, short code, const char* text) {
  PPDXErrors* errors = document.Errors();
  for (PPDXErrorObj* e = errors ? errors->First() : nullptr; e; e = errors->Next())
    if (e->Code() == code && e->Text() == text) return !e->IsFatal();
  return false;
}

}  // namespace

TEST(GetPPDFile, NamesTheCurrentPrintersPPD) {
  TestPrintSession session("P", kPPD.c_str());
  CFURLRef url = nullptr;
  FSRef ref;
  ASSERT_EQ(GetPPDFile(session, url, ref), noErr);
  UInt8 path[1024];
  ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), kPPD);
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, path, sizeof path));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), kPPD);
}

TEST(GetPPDFile, FailuresSayWhereTheRoadEnded) {
  struct Case {
    const char* printer;
    const char* ppd;
    OSStatus expected;
    bool urlSet;
  } cases[] = {
      {nullptr, nullptr, kPMNoDefaultPrinter, false},  // no current printer
      {"P", nullptr, kPMKeyNotFound, false},           // a printer without PPD
      {"P", "/nonexistent/removed.ppd", fnfErr, true},   // the PPD file is gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TestPrintSession session(c.printer, c.ppd);
    CFURLRef url = CFURLRef(CFSTR("stale"));
    FSRef ref;
    EXPECT_EQ(GetPPDFile(session, url, ref), c.expected);
    EXPECT_EQ(url != nullptr, c.urlSet);
  }
}

TEST(GetPPDFile, WithoutSession) {
  CFURLRef url = nullptr;
  FSRef ref;
  EXPECT_EQ(GetPPDFile(nullptr, url, ref), kPMInvalidPrintSession);
  EXPECT_EQ(url, nullptr);
}

TEST(SetupPPD, ParsesAListedPPDKeepingHiddenAndParentlessElements) {
  ASSERT_NE(testPaneBundle(), nullptr);
  TestPrintSession session("P", (kPrinting + "testpane.ppd").c_str());
  Document document{SetupPPD(session, kTestPaneID)};
  ASSERT_NE(document.ppd, nullptr);
  ASSERT_TRUE(document.ppd->IsValidPrinterName());
  ASSERT_TRUE(document.ppd->IsValidPPD());
  ScopedDisplayOptions all(kDisplayAll);

  PPDXScrollPane* pane = nullptr;
  ASSERT_TRUE(GetScrollPane(*document.ppd, "QWPPTorvoPrint", pane));
  EXPECT_STREQ(pane->Keyword(), "QWCSTorvo");
  // The roll-down whose parent line lacks "True" is there, hidden.
  PPDXGroup* colour = pane->RollDowns()->Find("TVPigmora", true);
  ASSERT_NE(colour, nullptr);
  EXPECT_FALSE(colour->IsVisible());
  // A control in a group that no parent line made a roll-down is made
  // without parent and recorded.
  CNTL_TYPE type;
  PPDXControl* duplex = document.ppd->GetControls()->Find("*QWDuplex", type, true);
  ASSERT_NE(duplex, nullptr);
  EXPECT_TRUE(duplex->IsOrphan());
  EXPECT_TRUE(HasError(*document.ppd, PPDErr_InvalidParent, "*QWDuplex"));

  // A page without scroll pane, and a keyword that only begins a page's.
  for (const char* page : {"QWPPEmpty", "QWPPTorvo", "QWPPNone"}) {
    SCOPED_TRACE(page);
    pane = reinterpret_cast<PPDXScrollPane*>(document.ppd);
    EXPECT_FALSE(GetScrollPane(*document.ppd, page, pane));
    EXPECT_EQ(pane, nullptr);
  }
}

TEST(SetupPPD, AnUnlistedPPDGivesADocumentThatWasNotParsed) {
  ASSERT_NE(testPaneBundle(), nullptr);
  TestPrintSession session("P", (kPrinting + "unlisted.ppd").c_str());
  Document document{SetupPPD(session, kTestPaneID)};
  ASSERT_NE(document.ppd, nullptr);
  EXPECT_FALSE(document.ppd->IsValidPrinterName());
  EXPECT_EQ(document.ppd->GetControls(), nullptr);
}

TEST(SetupPPD, NoDocumentWithoutPPDOrPrinterList) {
  ASSERT_NE(testPaneBundle(), nullptr);
  const std::string removed = kPrinting + "removed.ppd";
  const std::string listed = kPrinting + "testpane.ppd";
  struct Case {
    const char* printer;
    const char* ppd;
    CFStringRef bundle;
  } cases[] = {
      {nullptr, nullptr, kTestPaneID},               // no current printer
      {"P", removed.c_str(), kTestPaneID},           // the PPD file is gone
      {"P", listed.c_str(), CFSTR("com.vek.none")},  // no bundle of that identifier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppd ? c.ppd : "no printer");
    MyFreeBundle(nullptr);  // the bundle is looked up again by identifier
    TestPrintSession session(c.printer, c.ppd);
    Document document{SetupPPD(session, c.bundle)};
    EXPECT_EQ(document.ppd, nullptr);
  }
  MyFreeBundle(nullptr);
}
