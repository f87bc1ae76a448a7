// A bundle's own copy of the client follows meltrin.conf from one connect
// to the next: panes pointed at one server after another, in one process,
// each reach the server the file names at that moment (the tests that do so
// pass in any order and any number of times).
#include <gtest/gtest.h>

#include <string>

#include "../foundation/print_session.h"
#include "../platform/ui_test_util.h"
#include "../support/temp_home.h"
#include "bundle_interface.h"
#include "platform/testing.h"
#include "status_test_util.h"

namespace {

using status_test::kExamplePPD;
using status_test::kStatoraPath;

// An office printer whose one tray is named after its server.
printserver::PrintServerConfig Named(const std::string& server) {
  printserver::PrintServerConfig config;
  config.data = status_test::Printer("input = " + server + " | 100 | 50 | A4\nsupply = ATTR_VPMCV9 | 100 | 40\n");
  return config;
}

// The pane's summary, "title: value" per line.
std::string Summary(const PlugInIntfVTable* ops, PMPDEContext context) {
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(ops->GetSummaryText(context, &titles, &values), noErr);
  std::string lines;
  for (CFIndex i = 0; titles && i < CFArrayGetCount(titles); ++i)
    lines += utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i))) + ": " +
             utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i))) + "\n";
  if (titles) CFRelease(titles);
  if (values) CFRelease(values);
  return lines;
}

TEST(BundleServer, EachPaneReachesTheServerMeltrinConfNamesThen) {
  TempHome home;
  BundleInterface statora(kStatoraPath);
  ASSERT_TRUE(statora.IsValid());
  const PlugInIntfVTable* ops = statora.ops();
  for (const char* name : {"First", "Second", "Third"}) {
    SCOPED_TRACE(name);
    ServerForBundle server(Named(name), false);
    TestWindow window{560, 300};
    ControlRef pane = userPane(window, rect(0, 0, 200, 525));
    PMPDEContext context = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 width = 0, height = 0;
    ASSERT_EQ(ops->Prologue(&context, &creator, &kind, &title, &width, &height), noErr);
    TestPrintSession session("Office", kExamplePPD.c_str());
    PMPDEFlags flags = 0;
    headless::PumpEvents();  // what an earlier test left queued goes first
    ASSERT_EQ(ops->Initialize(context, &flags, 0, pane, session), noErr);
    ASSERT_EQ(ops->Open(context), noErr);  // the query starts
    const std::string tray = std::string(name) + " (A4 paper):";
    EXPECT_TRUE(headless::PumpUntil([&] { return Summary(ops, context).find(tray) != std::string::npos; }, 20))
        << Summary(ops, context);
    EXPECT_EQ(server.Server().stats().connections, 1);
    ASSERT_EQ(ops->Close(context), noErr);
    ASSERT_EQ(ops->Terminate(context, noErr), noErr);
    if (kind) CFRelease(kind);
  }
}

}  // namespace
