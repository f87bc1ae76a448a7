// Helpers of the printer-status tests: the Statora bundle (its strings and
// interface file), PPDs and server data written for a case, and the Print
// dialog with the pane's panel against a simulated print server on
// loopback (its port made this program's client's default).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/ppd_parser_util.h"
#include "../foundation/print_session.h"
#include "../platform/ui_test_util.h"
#include "../support/temp_home.h"
#include "client/meltrin.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "printers/VEKMeltrinPrinterPList.h"
#include "printserver/server.h"
#include "status/PDEData.h"
#include "status/UI_Panel.h"
#include "status/UI_PrinterInfo.h"

namespace status_test {

using namespace statora;

inline const std::string kStatoraPath = std::string(VEK_BINARY_DIR) + "/bundles/Statora.plugin";
inline const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
inline const std::string kOfficePrinter = std::string(VEK_EXAMPLES) + "/printserver/office-printer.txt";

// The Statora bundle, made once, recorded for the localized strings.
inline CFBundleRef StatoraBundle() {
  static CFBundleRef bundle = [] {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(kStatoraPath.c_str()), CFIndex(kStatoraPath.size()), true));
    return CFBundleCreate(nullptr, url);
  }();
  PDEBundle::InitBundle(bundle);
  return bundle;
}

// A PPD the bundle serves (its *PCFileName is listed) with the given lines.
inline std::string StatusPPD(const std::string& lines) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TRV9000.PPD\"\n*ModelName: \"Torvo Test\"\n"
         "*NickName: \"Torvo Test\"\n*PSVersion: \"(3010.000) 0\"\n"
         "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n" +
         lines;
}

// One device from data-file lines of its section, with English strings for
// the keys the tests use.
inline printserver::ServerData Printer(const std::string& deviceLines) {
  printserver::ServerData data;
  std::string error;
  const std::string text =
      "[device]\nname = Office\nmodel = TORVO\nversion = 1\n" + deviceLines +
      "\n[localisation]\ndefault locale = en_US\nlocales = en_US\ndefault encoding = UTF-8\nencodings = UTF-8\n"
      "[strings en_US]\nTRAY_1 = Upper tray\nTRAY_2 = Lower tray\nA4 = A4 paper\n";
  EXPECT_TRUE(printserver::parseServerData(text, &data, &error)) << error;
  return data;
}

inline std::string StaticText(ControlRef control) {
  return control ? textOf(control, kControlStaticTextTextTag) : "<no control>";
}

// The Print dialog with the printer-status panel for the printer "Office".
class StatusPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(StatoraBundle(), nullptr);
    ASSERT_EQ(CreateNibReferenceWithCFBundle(StatoraBundle(), CFSTR("Statora"), &mNib), noErr);
    mPane = userPane(mWindow, rect(0, 0, 200, 525));
  }
  void TearDown() override {
    mPanel.reset();
    mData.reset();
    mModel.reset();
    if (mServer) mServer->stop();
    meltrin_set_default_port(0);
    if (mNib) DisposeNibReference(mNib);
    AwaitReleasedWorkers();
  }

  void StartServer(printserver::PrintServerConfig config) {
    config.logCalls = true;
    mServer = std::make_unique<printserver::PrintServer>(std::move(config));
    ASSERT_TRUE(mServer->start());
    meltrin_set_default_port(mServer->port());
  }
  void StartServer(printserver::ServerData data) {
    printserver::PrintServerConfig config;
    config.data = std::move(data);
    StartServer(std::move(config));
  }
  // Lists the printer at the address in the preferences list.
  void ListPrinter(const char* address = "127.0.0.1") {
    VEKMeltrinPrinterPList list;
    CString name("Office"), server(address);
    ASSERT_TRUE(list.Add(&name, &server, false));
    ASSERT_TRUE(list.Save());
  }
  // The panel for the printer with the PPD (a file path).
  void Build(const std::string& ppd = kExamplePPD) {
    mSession = std::make_unique<TestPrintSession>("Office", ppd.c_str());
    mModel = ppdparse::Open(ppd, ppdparse::kKeepAll);
    mData = std::make_unique<PDEData>(*mSession, mModel.get());
    ASSERT_TRUE(mData->IsValid());
    mPanel = std::make_unique<UI_Panel>(mNib, mPane, mData.get());
    ASSERT_NE(mPanel->Display(), nullptr);
  }
  std::string Served(const std::string& lines) { return mTexts.Write(StatusPPD(lines), "served.ppd"); }

  // Lets the dialog run until the query has completed (the refresh button
  // is enabled again).
  bool AwaitQuery(double seconds = 20) {
    ControlRef refresh = Find(FOUR_CHAR_CODE("cUpd"), 1000);
    return headless::PumpUntil([&] { return refresh && IsControlEnabled(refresh); }, seconds);
  }
  // The summary the pane gives, "title: value" per line.
  std::vector<std::string> Summary() {
    std::vector<std::string> lines;
    for (bool more = true; more;) {
      CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
      CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
      bool valid = false;
      more = mData->GetSummaryLine(title, value, valid);
      if (valid) lines.push_back(utf8(title) + ": " + utf8(value));
    }
    return lines;
  }
  ControlRef Find(OSType signature, SInt32 id) const { return headless::FindControl(mWindow, signature, id); }
  // The icons shown, by number.
  std::vector<SInt32> ShownIcons() const {
    std::vector<SInt32> shown;
    for (SInt32 id = kIconMessage; id <= kIconReady; ++id)
      if (ControlRef icon = Find(kIconSignature, id); icon && headless::StateOf(icon).visible) shown.push_back(id);
    return shown;
  }
  static void AwaitReleasedWorkers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (VEKThread::releasedRunning() > 0 && std::chrono::steady_clock::now() < deadline) {
      headless::PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(VEKThread::releasedRunning(), 0);
  }

  TempHome mHome;
  ppdparse::Texts mTexts;
  TestWindow mWindow{560, 300};
  ControlRef mPane = nullptr;
  IBNibRef mNib = nullptr;
  std::unique_ptr<printserver::PrintServer> mServer;
  std::unique_ptr<TestPrintSession> mSession;
  ppdparse::Document mModel;
  std::unique_ptr<PDEData> mData;
  std::unique_ptr<UI_Panel> mPanel;
};

}  // namespace status_test
