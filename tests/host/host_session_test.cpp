// The host's print sessions: a pane run against a session, the report of the
// print-settings ticket, and the ticket file carried from one run to the next.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "pdehost.h"

namespace {

// The built bundles and the PPD fixture that every session in this file is opened with.
const std::string kBundles = std::string(VEK_BINARY_DIR) + "/bundles";
const std::string kPPD = std::string(VEK_FIXTURES) + "/printing/cupsok.ppd";

TEST(HostSession, RunsThePaneAndReportsWhatItLeftInTheTicket) {
  TempFolder folder;
  pdehost::SessionOptions options{"Office", kPPD, folder.path() + "/settings.plist"};
  // The injection-file path the first session's report names; the second session's report must
  // show the same path.
  std::string firstPath;
  {
    // The session lives in this block, so it is destroyed before the next session opens the same
    // settings file.
    pdehost::PrintSession session(options);
    ASSERT_TRUE(session.IsValid()) << session.Error();
    std::ostringstream out;
    EXPECT_EQ(pdehost::RunBundle(kBundles + "/TestPane.plugin", out, session.Get()), 0) << out.str();
    session.Report(out);
    std::smatch match;
    std::string text = out.str();
    // The regex has three groups: the Prologue's indented lines, the lines between Terminate and
    // the ticket report, and the injection-file path under the folder.
    const std::regex expected(
        "Prologue: 0\n(  .*\n)+"
        "Initialize: 0 \\(flags 0\\)\n"
        "Open: 0\n"
        "Sync: 0\n"
        "GetSummaryText: 0\n"
        "  Test Pane: ready\n"
        "Close: 0\n"
        "Terminate: 0\n"
        "(.*\n)+"
        "print settings: 1 item\n"
        "  VEK.PSData.com.vek.test.TestPane = \"(" + folder.path() + "/Torvo.temp[0-9]+)\" "
        "\\(client com.vek.test.TestPane\\)\n"
        "    site 30: %%TestPane: ready\\\\n\n$");
    ASSERT_TRUE(std::regex_search(text, match, expected)) << text;
    // Group 3 is the path, because the two repeated line groups open their parentheses before it.
    firstPath = match[3];
    ASSERT_TRUE(session.SaveSettings()) << session.Error();
  }
  // The next run starts from the saved ticket.
  pdehost::PrintSession again(options);
  ASSERT_TRUE(again.IsValid()) << again.Error();
  std::ostringstream report;
  again.Report(report);
  EXPECT_NE(report.str().find("\"" + firstPath + "\""), std::string::npos) << report.str();
}

TEST(HostSession, PaneWithoutSessionRunsAsBefore) {
  std::ostringstream out;
  EXPECT_EQ(pdehost::RunBundle(kBundles + "/TestPane.plugin", out), 0);
  // Run without a session, the pane's output has no Initialize line at all.
  EXPECT_EQ(out.str().find("Initialize"), std::string::npos) << out.str();
}

TEST(HostSession, TicketFileKeepsEveryKindOfItem) {
  TempFolder folder;
  const std::string file = folder.path() + "/ticket.plist";
  PMTicketRef ticket = nullptr;
  ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicketType, &ticket), noErr);
  // A zero byte, a 0xFF byte and '<' check that raw bytes and an XML-special character survive the
  // file.
  const UInt8 bytes[] = {0, 0xFF, '<'};
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  PMTicketSetCFData(ticket, CFSTR("a.client"), CFSTR("a.data"), data, false);
  // Markup characters, a quote and a non-ASCII letter in a string item.
  PMTicketSetCFString(ticket, CFSTR("a.client"), CFSTR("b.text"), CFSTR("<&>\"é"), true);
  // A negative integer under a third client.
  PMTicketSetSInt32(ticket, CFSTR("c.client"), CFSTR("c.ColorMode"), -2, false);
  std::string error;
  ASSERT_TRUE(pdehost::SaveTicketFile(ticket, file, error)) << error;

  PMTicketRef loaded = nullptr;
  ASSERT_TRUE(pdehost::LoadTicketFile(file, &loaded, error)) << error;
  CFDictionaryRef before = nullptr, after = nullptr;
  PMTicketCopyDictionary(ticket, &before);
  PMTicketCopyDictionary(loaded, &after);
  // The whole dictionaries are compared, so any item lost, added or changed by the round trip
  // fails.
  EXPECT_TRUE(CFEqual(before, after));
  CFRelease(before);
  CFRelease(after);
  CFRelease(data);
  PMTicketRelease(loaded);
  PMTicketRelease(ticket);
}

TEST(HostSession, UnreadableTicketFileMakesNoSession) {
  TempFolder folder;
  // Text that is not XML, a plist whose root is an array, and an item that is a bare string: each
  // must give the same "is not a ticket file" error.
  const char* contents[] = {
      "not xml at all",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Type</key><string>t</string>"
      "<key>Items</key><dict><key>k</key><string>no entry</string></dict></dict></plist>",
  };
  for (const char* text : contents) {
    SCOPED_TRACE(text);
    const std::string file = folder.path() + "/bad.plist";
    // The same file is rewritten on each pass; the temporary stream is closed before the session
    // reads it.
    std::ofstream(file) << text;
    pdehost::PrintSession session({"Office", kPPD, file});
    EXPECT_FALSE(session.IsValid());
    EXPECT_NE(session.Error().find("is not a ticket file"), std::string::npos) << session.Error();
  }
}

TEST(HostSession, InjectionFileThatIsGoneIsReportedAsSuch) {
  // An empty settings path still yields a valid session.
  pdehost::PrintSession session({"Office", kPPD, ""});
  ASSERT_TRUE(session.IsValid());
  // The value names a file that does not exist, so the report lists the item and then an
  // unreadable-file line.
  PMTicketSetCFString(session.Settings(), CFSTR("x"), CFSTR("VEK.PSData.x"), CFSTR("/nonexistent/f"),
                      false);
  std::ostringstream out;
  session.Report(out);
  EXPECT_EQ(out.str(),
            "print settings: 1 item\n"
            "  VEK.PSData.x = \"/nonexistent/f\" (client x)\n"
            "    injection file unreadable (-12)\n");
}

}  // namespace
