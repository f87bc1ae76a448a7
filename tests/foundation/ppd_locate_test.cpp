// Finding the current printer's PPD through the print session.
#include <gtest/gtest.h>

#include <string>

#include "ppd/LocatePPD.h"
#include "print_session.h"

namespace {

const std::string kPPD = std::string(VEK_FIXTURES) + "/printing/cupsok.ppd";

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
