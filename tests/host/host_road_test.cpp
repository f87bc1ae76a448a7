// The main road below the user interface, end to end through the host's
// print sessions: find the printer's PPD, parse it, collect PostScript, save
// the fragments and the model into the print-settings ticket, carry the
// ticket to the next run in its file, and restore the model there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../foundation/plugin_test_util.h"
#include "../support/temp_folder.h"
#include "pdehost.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace {

const std::string kPPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
#define kID CFSTR("com.vek.test.TestPane")
#define kDataKey CFSTR("VEK.PSData.com.vek.test.TestPane")

}  // namespace

TEST(HostRoad, ModelAndFragmentsCarryOverToTheNextSession) {
  ASSERT_NE(testPaneBundle(), nullptr);  // its printer list is found by identifier
  TempFolder folder;
  const pdehost::SessionOptions options{"Office", kPPD, folder.path() + "/settings.plist"};
  {
    pdehost::PrintSession session(options);
    ASSERT_TRUE(session.IsValid()) << session.Error();
    VEKPPD* model = SetupPPD(session.Get(), kID);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsValidPrinterName() && model->IsValidPPD());

    PrintSettingsTicket settings(session.Get());
    VEKJobTicket job(&settings, kDataKey);
    CNTL_TYPE type;
    auto* mode =
        static_cast<PPDXPopupControl*>(model->GetControls()->Find("*QWColorMode", type, true));
    ASSERT_EQ(type, kCntlPopup);
    mode->SetValue(3);  // Grayscale
    ASSERT_TRUE(job.Add(kInjectSiteFeature, mode));
    unsigned char comment[] = "%%Account: 42\n";
    ASSERT_TRUE(job.Add(kInjectSiteJobComment, comment, sizeof comment - 1));
    EXPECT_TRUE(job.SavePPD(model, kID));
    EXPECT_TRUE(job.Save(kID));
    model->Release();
    ASSERT_TRUE(session.SaveSettings()) << session.Error();
  }

  pdehost::PrintSession next(options);
  ASSERT_TRUE(next.IsValid()) << next.Error();
  std::ostringstream report;
  next.Report(report);
  EXPECT_NE(report.str().find("  com.vek.test.TestPane = data, "), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("    site 81: %%BeginFeature: *QWColorMode Grayscale\\n"
                              "<</ProcessColorModel /DeviceGray>> setpagedevice\\n"
                              "%%EndFeature\\n\n"
                              "    site 30: %%Account: 42\\n\n"),
            std::string::npos)
      << report.str();

  CFURLRef url = nullptr;
  FSRef ref;
  ASSERT_EQ(GetPPDFile(next.Get(), url, ref), noErr);
  PrintSettingsTicket settings(next.Get());
  VEKJobTicket job(&settings, kDataKey);
  VEKPPD* restored = job.RestorePPD(kID, url);
  ASSERT_NE(restored, nullptr);
  EXPECT_STREQ(restored->PCFileName(), "TRV9000.PPD");
  // The user's choice came back with the model (special options, which the
  // saved form does not keep, aside).
  CNTL_TYPE type;
  auto* mode =
      static_cast<PPDXPopupControl*>(restored->GetControls()->Find("*QWColorMode", type, true));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->GetValue(), 3);
  EXPECT_NE(restored->GetControls()->Find("*QWAccount", type, true), nullptr);
  restored->Release();
}
