// Helpers of the colour pane's tests: the bundle (its strings and printer
// list), PPDs with a colour roll-down written for a case, and an item's
// PostScript through the size protocol.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/ppd_parser_util.h"
#include "../foundation/print_session.h"
#include "../platform/cf_test_util.h"
#include "../support/temp_directory.h"
#include "PigmoraItem.h"
#include "PigmoraData.h"
#include "PigmoraItemList.h"
#include "injected_entries.h"
#include "platform/cfowned.h"
#include "platform/printing.h"
#include "plugin/Identity.h"
#include "plugin/PDEBundle.h"
#include "ppd/LocatePPD.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace colour_test {

using ppdparse::Document;

inline const std::string kColourBundlePath = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";

// The colour bundle, made once so that lookups by identifier find it, and
// recorded for the localized strings.
inline CFBundleRef ColourBundle() {
  static CFBundleRef bundle = [] {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(kColourBundlePath.c_str()), CFIndex(kColourBundlePath.size()), true));
    return CFBundleCreate(nullptr, url);
  }();
  PDEBundle::InitBundle(bundle);
  return bundle;
}

// One option of a pop-up: keyword, display name and PostScript.
struct Option {
  std::string keyword, name, ps;
};

// The declaration of a pop-up in the colour roll-down.
inline std::string PopupDecl(const std::string& keyword, const std::string& title, const std::vector<Option>& options,
                             const std::string& defaultKeyword, const std::string& group = "TVPigmora") {
  const std::string bare = keyword.substr(1);
  std::string text = "*%VEKFlags " + keyword + "\n*%VEKGroup " + keyword + " " + group + "/Colour\n*OpenUI " + keyword +
                     "/" + title + ": PickOne\n";
  if (!defaultKeyword.empty()) text += "*Default" + bare + ": " + defaultKeyword + "\n";
  for (const Option& o : options) {
    text += keyword + " " + o.keyword;
    if (!o.name.empty()) text += "/" + o.name;
    text += ": \"" + o.ps + "\"\n";
  }
  return text + "*CloseUI: " + keyword + "\n";
}

// The declaration of a boolean in the colour roll-down.
inline std::string BooleanDecl(const std::string& keyword, const std::string& title, bool on,
                               const std::string& truePS = "", const std::string& falsePS = "") {
  const std::string bare = keyword.substr(1);
  return "*%VEKFlags " + keyword + "\n*%VEKGroup " + keyword + " TVPigmora/Colour\n*OpenUI " + keyword + "/" + title +
         ": Boolean\n*Default" + bare + ": " + (on ? "True" : "False") + "\n" + keyword + " True/On: \"" + truePS +
         "\"\n" + keyword + " False/Off: \"" + falsePS + "\"\n*CloseUI: " + keyword + "\n";
}

// The colour mode pop-up of the example printer.
inline std::string ColorMode() {
  return PopupDecl("*QWColorMode", "Colour Mode",
                   {{"QWColorModeDEF", "Printer Default", ""},
                    {"CMYK", "Colour", "<</ProcessColorModel /DeviceCMYK>> setpagedevice"},
                    {"Grayscale", "Greyscale", "<</ProcessColorModel /DeviceGray>> setpagedevice"},
                    {"Expert", "Expert Colour", "<</ProcessColorModel /DeviceCMYK>> setpagedevice"}},
                   "QWColorModeDEF");
}

// A PPD served by the colour bundle (its *PCFileName is in the bundle's
// printer list) with the property page "QWPPTorvoPrint", its scroll pane
// and the roll-down "TVPigmora" declared, then body.
inline std::string ColourPPD(const std::string& body, const std::string& rollDownKind = "Rolldown") {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TRV9000.PPD\"\n*ModelName: \"Torvo Test\"\n"
         "*%VEKPropPage QWPPTorvoPrint/Torvo Print: True\n"
         "*%VEKGroupName QWCSTorvoPrint/Torvo Print Options: True\n"
         "*%VEKGroupName TVPigmora/Colour: True\n"
         "*%VEKParent QWCSTorvoPrint/QWPPTorvoPrint: True|Scrollpane\n"
         "*%VEKParent TVPigmora/" +
         std::string(rollDownKind == "Scrollpane" ? "QWPPTorvoPrint" : "QWCSTorvoPrint") + ": True|" + rollDownKind +
         "\n" + body;
}

// Parses a PPD text as the panes open PPDs (hidden and parentless
// elements kept).
class Models {
 public:
  Document Parse(const std::string& text) { return mTexts.Parse(text, ppdparse::kKeepAll); }
  std::string Write(const std::string& text, const std::string& name) { return mTexts.Write(text, name); }

 private:
  ppdparse::Texts mTexts;
};

// An item's PostScript through the size protocol: the size query gives the
// negative length, and the bytes written are exactly that many.
inline std::string PostScriptOf(PigmoraItem& item) {
  const int32_t size = item.getFeaturePostScript(nullptr, 0);
  EXPECT_LE(size, 0);
  std::string out(size_t(-size) + 8, '\x7F');
  const int32_t written = item.getFeaturePostScript(reinterpret_cast<unsigned char*>(out.data()), -size);
  EXPECT_EQ(written, -size) << "the size protocol's two calls disagree";
  EXPECT_EQ(out.substr(size_t(-size)), std::string(8, '\x7F')) << "wrote past the count";
  return out.substr(0, size_t(-size));
}

// The feature keywords of a list's items, in list order.
inline std::vector<std::string> Keywords(PigmoraItemList& list) {
  std::vector<std::string> out;
  for (PigmoraItem* item = list.firstItem(); item; item = item->next())
    out.push_back(item->getFeatureKeyword() ? item->getFeatureKeyword() : "<none>");
  return out;
}

// The keyword indexes of a list's items, in list order.
inline std::vector<int> Indexes(PigmoraItemList& list) {
  std::vector<int> out;
  for (PigmoraItem* item = list.firstItem(); item; item = item->next()) out.push_back(item->getKeywordIndex());
  return out;
}

// HOME pointed at a private folder for the preferences list, put back when
// the holder goes.
class TempHome {
 public:
  TempHome() : mHome("vek-home") {
    if (const char* old = std::getenv("HOME")) {
      mHad = true;
      mOld = old;
    }
    setenv("HOME", mHome.path().c_str(), 1);
  }
  ~TempHome() {
    if (mHad)
      setenv("HOME", mOld.c_str(), 1);
    else
      unsetenv("HOME");
  }
  const std::string& path() const { return mHome.path(); }

 private:
  TempDirectory mHome;
  std::string mOld;
  bool mHad = false;
};

// The fragments of the injection file the print-settings ticket names under
// the plug-in's data key, as "site: bytes"; empty when there is no such item.
inline std::vector<std::string> Injected(PMTicketRef settings) {
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  return InjectedEntries(settings, key.get());
}

// A print session for a printer whose PPD is the given file, the model the
// pane would parse from it, and the pane's job ticket.
class ColourSession {
 public:
  explicit ColourSession(const std::string& ppd, const char* printer = "Office")
      : session(printer, ppd.c_str()), settings(session), key(CreatePostscriptDataFileKey()), job(&settings, key) {
    ColourBundle();
    model.reset(SetupPPD(session, CFSTR("com.vek.print.pde.Pigmora")));
  }
  std::unique_ptr<PigmoraData> Data() {
    return std::make_unique<PigmoraData>(session, model.get(), job, false, nullptr);
  }
  // What the pane's Sync writes: the colour mode, the PostScript (its
  // status), the model and the injection file.
  OSStatus Sync(PigmoraData& data) {
    CFStringRef id = GetBundleID();
    data.SaveSettingsToJobTicket(&settings, id);
    const OSStatus status = data.OutPostscriptData(job);
    if (status != noErr) return status;
    job.SavePPD(model.get(), id);
    EXPECT_TRUE(job.Save(id));
    return noErr;
  }
  std::vector<std::string> Entries() { return Injected(session.Settings()); }

  TestPrintSession session;
  PrintSettingsTicket settings;
  CFOwned<CFStringRef> key;
  VEKJobTicket job;
  Document model;
};

}  // namespace colour_test
