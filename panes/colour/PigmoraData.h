// PigmoraData: the colour pane's data. It decides whether the printer's
// PPD carries what the colour pane needs (the printer's scroll pane
// "QWPPTorvoPrint", the colour roll-down "TVPigmora" and a usable colour-mode
// pop-up "*QWColorMode"), remembers the colour-mode choices, keeps the
// colour mode the user picked and writes it into the print-settings ticket,
// owns the colour items (ExpertColorFeatures) and the user's list of printer
// addresses, writes the colour pane's PostScript injection entries and hands
// the dialog's summary lines out one at a time.
//
// The PostScript entries: first every suppression entry (site -9: the main
// keyword whose own feature code the print path leaves out), then every
// feature entry (site 81), each time in the order colour mode, pane items,
// expert items.
//
// Dialog thread only. The option model must outlive the data: deleting the
// data stops its fetch, so a pane deletes its data before its model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/CString.h"
#include "platform/corefoundation.h"
#include "platform/printing.h"

class ExpertColorFeatures;
class PigmoraItemList;
class PigmoraProgressHandler;
class PPDXControl;
class PPDXPopupControl;
class PPDXRollDown;
class PrinterInfoTicket;
class PrintSettingsTicket;
class VEKJobTicket;
class VEKMeltrinPrinterPList;
class VEKPPD;

// The colour-mode item keywords and the printer's scroll pane.
inline constexpr const char* kPigmora_StandardColorKeyword = "CMYK";
inline constexpr const char* kPigmora_GrayscaleKeyword = "Grayscale";
inline constexpr const char* kPigmora_GrayKeyword = "GRAY";
inline constexpr const char* kPigmora_ExpertKeyword = "Expert";
inline constexpr const char* kPigmora_PrinterDefault = "QWColorModeDEF";
inline constexpr const char* kTorvoPrintScrollPane = "QWPPTorvoPrint";
// The suffix of the colour mode's print-settings ticket item.
inline constexpr const char* kColorModeTicketSuffix = ".ColorMode";

class PigmoraData {
 public:
  // The colour-mode pop-up's choices for SetColorMode.
  enum ColorModeValues { kStandardColorMode = 0, kGrayscaleColorMode = 1, kExpertColorMode = 2 };
  // The colour mode kept for the ticket.
  enum : int32_t { kNoColorMode = -1, kStandardMode = 1, kExpertMode = 2, kGrayscaleMode = 3 };

  // Without a model the data stays invalid. Otherwise the PPD is checked;
  // when it passes, the colour mode is read from the session's
  // print-settings ticket, the printer's address from the preferences list,
  // and the colour items are built (their expert items from the PPD; the
  // server name comes later through UpdateSettings). The ticket is not used.
  PigmoraData(PMPrintSession session, VEKPPD* model, VEKJobTicket& ticket, bool useServer, const char* serverName);
  ~PigmoraData();
  PigmoraData(const PigmoraData&) = delete;
  PigmoraData& operator=(const PigmoraData&) = delete;

  // The PPD passed the check and the colour items exist.
  bool IsValid() const { return mValid; }

  // The PPD check (keeps the colour group and the colour-mode control).
  bool VerifyPPD(VEKPPD& model);
  bool VerifyPPDControls(PPDXRollDown* rollDown);
  bool VerifyColorModeControl(PPDXPopupControl* control);

  // Selects the colour-mode pop-up's item for the choice: "CMYK"; the
  // grayscale keyword as the PPD spells it; "Expert", or "CMYK" when the PPD
  // has no expert item. Any other value changes nothing.
  void SetColorMode(int mode);
  // With a text: keeps a copy of it and takes the mode; nothing without.
  void SetColorModeValue(CFStringRef text, int32_t mode);
  // With a title: keeps a copy of it.
  void SetPrintModeTitle(CFStringRef title);
  void GetColorModeValue(int32_t& mode) const { mode = mColorMode; }
  // The 1-based position of the colour-mode pop-up's selected item, its
  // keyword copied into out (size bytes, cut to fit); 0, out untouched,
  // when none is selected.
  int GetColorModeValueKeyword(char* out, size_t size);

  // The colour mode as an integer item under the bundle identifier and
  // ".ColorMode" for the client, when a mode was set or restored: the
  // ticket's status, 0 when nothing was written.
  OSStatus SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef clientID);
  // Takes the colour mode from that item when it is there; the status.
  OSStatus RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket);

  // Adds the pane's injection entries to the job ticket (waiting for a
  // running fetch first). 0; the ticket's status when an entry could not be
  // added, memFullErr when a buffer could not be had: then the job lacks a
  // colour setting and the caller must not report success. An expert item
  // whose PostScript is empty keeps its suppression entry and adds none.
  OSStatus OutPostscriptData(VEKJobTicket& ticket);
  // The suppression entries alone; the ticket's status when one could not be
  // added (the rest are then not added).
  OSStatus SupressApplePostscript(VEKJobTicket& ticket);

  // The next summary line, into title and value: the colour mode first,
  // then one line per pane item, then one per expert item; false at the
  // end, and the next call starts again with the colour mode. Without a
  // print-mode title or colour-mode text there is no line at all. Waits
  // for a running fetch before the first line.
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);
  // Title and value of the colour-mode line, each replaced when present;
  // true when both are.
  bool ReportColorMode(CFMutableStringRef title, CFMutableStringRef value);

  // The colour items' handler (not owned) and their asynchronous mode.
  void AddProgressHandler(PigmoraProgressHandler* handler, bool async);
  // A given model replaces the kept one; then the colour items are updated
  // for the server (a fetch when asked). In asynchronous mode none; else the
  // new expert items.
  PigmoraItemList* UpdateSettings(VEKPPD* model, bool useServer, const char* serverName, bool fetch);
  // Waits for a running fetch (stopping one that does not end within the
  // fetch's bound); afterwards the items and the model may be touched.
  void WaitForFetch();

  // Reads the preferences list again; true when it loaded.
  bool ResetMeltrinPrinterList();
  // The printer's server address (owned by the list, valid until it
  // changes), also kept as the printer address; with twoWay, the printer's
  // two-way switch. None without list or entry.
  CFStringRef GetMeltrinPrinterAddress(CFStringRef printer, bool* twoWay);
  // Adds or replaces the printer's entry (the current printer for none) and
  // saves the list: the save's result; false when the entry could not be
  // made.
  bool SetMeltrinPrinterAddress(CString* printer, CString* address, bool twoWay);
  // Sets the current printer's two-way switch; saves the list when the
  // printer has an entry.
  void SetIPAddressEnabled(bool on);

  ExpertColorFeatures* GetColorFeatures() const { return mFeatures.get(); }
  PPDXRollDown* GetColorGroup() const { return mColorGroup; }
  PPDXPopupControl* GetColorModeControl() const { return mColorModeControl; }
  VEKPPD* GetModel() const { return mModel; }
  // The session's current printer (a copy this object owns); none when the
  // session has none.
  CFStringRef GetPrinterName() const { return mPrinterName; }
  // The address last looked up (a copy this object owns), or none.
  CFStringRef GetPrinterAddress() const { return mPrinterAddress; }
  const CString& StandardKeyword() const { return mStandardKeyword; }
  const CString& StandardName() const { return mStandardName; }
  const CString& GrayscaleKeyword() const { return mGrayscaleKeyword; }
  const CString& GrayscaleName() const { return mGrayscaleName; }
  const CString& ExpertKeyword() const { return mExpertKeyword; }
  const CString& ExpertName() const { return mExpertName; }
  const CString& DefaultKeyword() const { return mDefaultKeyword; }
  const CString& DefaultName() const { return mDefaultName; }

 private:
  // The summary phases.
  enum SummaryPhase { kColorModeLine, kPaneLines, kExpertLines };
  // Adds the control's PostScript at the feature site; the ticket's status
  // when it failed.
  static OSStatus AddFeature(VEKJobTicket& ticket, PPDXControl* control);
  // The expert items' feature entries.
  OSStatus AddExpertFeatures(VEKJobTicket& ticket);
  static void Replace(CFStringRef& field, CFStringRef text);

  std::unique_ptr<PrinterInfoTicket> mPrinterInfo;
  VEKPPD* mModel;  // not owned
  PPDXRollDown* mColorGroup = nullptr;
  PPDXPopupControl* mColorModeControl = nullptr;
  CString mStandardKeyword, mStandardName;
  CString mGrayscaleKeyword, mGrayscaleName;
  CString mExpertKeyword, mExpertName;
  CString mDefaultKeyword, mDefaultName;
  std::unique_ptr<ExpertColorFeatures> mFeatures;
  CFStringRef mPrinterName = nullptr;     // owned copy
  CFStringRef mPrinterAddress = nullptr;  // owned copy
  std::unique_ptr<VEKMeltrinPrinterPList> mPrinters;
  bool mValid = false;
  CFStringRef mColorModeText = nullptr;   // owned copy
  CFStringRef mPrintModeTitle = nullptr;  // owned copy
  int32_t mColorMode = kNoColorMode;
  SummaryPhase mSummaryPhase = kColorModeLine;
};
