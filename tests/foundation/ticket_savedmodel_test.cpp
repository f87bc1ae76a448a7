// The option model saved in the print-settings ticket and restored from it.
#include <gtest/gtest.h>

#include <string>

#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"
#include "ppd/DisplayOptions.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "print_session.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"
#include "ticket/VEKJobTicket.h"

namespace {

const std::string kPrinting = std::string(VEK_FIXTURES) + "/printing/";
#define kKey CFSTR("com.vek.test.TestPane")
#define kDataKey CFSTR("VEK.PSData.com.vek.test.TestPane")

CFURLRef NewURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false);
}

// The bytes a model saves, to compare two models.
std::string SavedBytes(VEKPPD& model) {
  Settings settings;
  CFDataStream stream;
  if (!model.Save(settings) || settings.Save(&stream) != 0) return "";
  CFDataRef data = stream.getData();
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     size_t(CFDataGetLength(data)));
}

class TicketSavedModel : public ::testing::Test {
 protected:
  TicketSavedModel() : session("P", (kPrinting + "testpane.ppd").c_str()), settings(session) {
    MyFreeBundle(nullptr);
    testPaneBundle();
    model = SetupPPD(session, kKey);
  }
  ~TicketSavedModel() override {
    if (model) model->Release();
  }

  // RestorePPD for the PPD at path; true when it gave a model.
  bool Restores(const std::string& ppd) {
    VEKJobTicket job(&settings, kDataKey);
    CFURLRef url = NewURL(kPrinting + ppd);
    VEKPPD* restored = job.RestorePPD(kKey, url);
    CFRelease(url);
    if (restored) restored->Release();
    return restored != nullptr;
  }
  void StoreItem(CFDataRef data) { ASSERT_EQ(settings.Set(kKey, kKey, data, 0), noErr); }
  void StoreXML(const std::string& xml) {
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), CFIndex(xml.size()));
    StoreItem(data);
    CFRelease(data);
  }

  TestPrintSession session;
  PrintSettingsTicket settings;
  VEKPPD* model = nullptr;
};

}  // namespace

TEST_F(TicketSavedModel, RoundTripKeepsTheModelAndTheUsersChoices) {
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->IsValidPPD());
  ScopedDisplayOptions all(kDisplayAll);
  CNTL_TYPE type;
  auto* mode = static_cast<PPDXPopupControl*>(model->GetControls()->Find("*QWColorMode", type, true));
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(type, kCntlPopup);
  mode->SetValue(2);

  VEKJobTicket job(&settings, kDataKey);
  ASSERT_TRUE(job.SavePPD(model, kKey));
  // The item: a property list whose root is a data element, for the bundle.
  CFDataRef item = nullptr;
  ASSERT_EQ(settings.Get(kKey, item), noErr);
  CFPropertyListRef root =
      CFPropertyListCreateWithData(nullptr, item, kCFPropertyListImmutable, nullptr, nullptr);
  ASSERT_EQ(CFGetTypeID(root), CFDataGetTypeID());
  CFRelease(root);
  // In the published layout: the base64 text at the root, on lines of 76.
  const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(item)),
                         size_t(CFDataGetLength(item)));
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<data>\n";
  const std::string tail = "</data>\n</plist>\n";
  ASSERT_GT(text.size(), head.size() + tail.size());
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  std::string lines = text.substr(head.size(), text.size() - head.size() - tail.size());
  for (size_t at = 0, end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 76u);
    if (end + 1 < lines.size()) {
      EXPECT_EQ(end - at, 76u);
    }
  }

  CFURLRef url = NewURL(kPrinting + "testpane.ppd");
  VEKPPD* restored = job.RestorePPD(kKey, url);
  CFRelease(url);
  ASSERT_NE(restored, nullptr);
  auto* restoredMode =
      static_cast<PPDXPopupControl*>(restored->GetControls()->Find("*QWColorMode", type, true));
  ASSERT_NE(restoredMode, nullptr);
  EXPECT_EQ(restoredMode->GetValue(), 2);
  EXPECT_EQ(SavedBytes(*restored), SavedBytes(*model));
  restored->Release();
}

TEST_F(TicketSavedModel, SavePPDReportsWhetherTheModelWasStored) {
  ASSERT_NE(model, nullptr);
  VEKJobTicket job(&settings, kDataKey);
  EXPECT_FALSE(job.SavePPD(model, nullptr));
  EXPECT_FALSE(job.SavePPD(nullptr, kKey));
  // The ticket refuses the item.
  ASSERT_EQ(settings.Set(kKey, kKey, CFSTR("locked"), 1), noErr);
  EXPECT_FALSE(job.SavePPD(model, kKey));
  EXPECT_EQ(job.GetStatus(), kPMLockIgnored);
}

TEST_F(TicketSavedModel, RestoreRefusesWhatIsNoSavedModelOfThisPPD) {
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(Restores("testpane.ppd"));  // nothing saved yet

  // Saved from the printer's PPD: restores for it, not for another PPD the
  // bundle serves, nor for one it does not serve.
  {
    VEKJobTicket job(&settings, kDataKey);
    ASSERT_TRUE(job.SavePPD(model, kKey));
  }
  EXPECT_TRUE(Restores("testpane.ppd"));
  EXPECT_FALSE(Restores("other.ppd"));
  EXPECT_FALSE(Restores("unlisted.ppd"));
  EXPECT_FALSE(Restores("removed.ppd"));

  // Items that are not a saved model.
  ASSERT_EQ(settings.Set(kKey, kKey, CFSTR("text"), 0), noErr);
  EXPECT_FALSE(Restores("testpane.ppd"));
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  for (const std::string& xml : {
           head + "<array><data>AAAA</data></array></plist>\n",  // root not data
           head + "<data>AAAAAQ==</data></plist>\n",             // no whole saved block
           head + "<data></data></plist>\n",                     // empty
           std::string("not a property list"),
       }) {
    SCOPED_TRACE(xml);
    StoreXML(xml);
    EXPECT_FALSE(Restores("testpane.ppd"));
  }
}

TEST_F(TicketSavedModel, RestoreRefusesAnOversizedItem) {
  CFMutableDataRef big = CFDataCreateMutable(nullptr, 0);
  CFDataSetLength(big, kMaxSavedModelBytes + 1);
  StoreItem(big);
  CFRelease(big);
  EXPECT_FALSE(Restores("testpane.ppd"));
}


// A saved model too large for a property-list reader's default text limit
// (its base64 text well past 10 MB) is read back whole: the next job starts
// from it, not from the PPD.
TEST_F(TicketSavedModel, ATenMegabyteSavedModelIsReadBack) {
  ASSERT_NE(model, nullptr);
  Settings store;
  ASSERT_TRUE(model->Save(store));
  // The model's own records, and ten megabytes more under a tag the model
  // does not read.
  std::string filler(10 * 1024 * 1024, '\0');
  for (size_t i = 0; i < filler.size(); ++i) filler[i] = char(i * 2654435761u >> 24);
  ASSERT_EQ(store.Add(0x7061640A, 1, filler.data(), int32_t(filler.size())), 0);
  CFDataStream stream;
  ASSERT_EQ(store.Save(&stream), 0);
  CFDataRef xml = CFPropertyListCreateData(nullptr, stream.getData(), kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  ASSERT_NE(xml, nullptr);
  EXPECT_GT(CFDataGetLength(xml), 13 * 1024 * 1024);
  StoreItem(xml);
  CFRelease(xml);

  VEKJobTicket job(&settings, kDataKey);
  CFURLRef url = NewURL(kPrinting + "testpane.ppd");
  VEKPPD* restored = job.RestorePPD(kKey, url);
  CFRelease(url);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(SavedBytes(*restored), SavedBytes(*model));
  restored->Release();
}
