// PDEData: what the printer-status pane needs of its printer: the current
// printer's name, its server address in the user's preferences list, the
// two consumable options of the PPD, and the Print dialog's summary lines
// built from the status display. Dialog thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "UI_PrinterInfo.h"
#include "platform/printing.h"

class VEKJobTicket;
class VEKMeltrinPrinterPList;
class VEKPPD;

// The special options of the PPD that shape the display.
namespace statora {

inline constexpr const char* kHideTonerKeyword = "*QWConsumableHideToner";
inline constexpr const char* kBinPaperLevelKeyword = "*QWConsumableBinPaperLevel";

class PDEData {
 public:
  // The session's current printer (without one the data is not valid), its
  // address from the preferences list, and whether the model has the two
  // special options (their values do not matter).
  PDEData(PMPrintSession session, VEKPPD* model);
  ~PDEData();
  PDEData(const PDEData&) = delete;
  PDEData& operator=(const PDEData&) = delete;

  bool IsValid() const { return mValid; }
  // The pane adds no PostScript: 0.
  OSStatus OutPostscriptData(VEKJobTicket*) { return noErr; }

  // Appends the next summary line to title and value; true when more may
  // follow. The first call of a summary takes the display's lines in one
  // step; without any (nothing read, or no toner record) the one line is
  // "N/A" / "N/A". valid tells whether this call appended a line. After the
  // last line the next summary starts again.
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& valid);

  // Reads the preferences list again; true when the new list is valid. The
  // address taken from the old list is forgotten.
  bool ResetMeltrinPrinterList();
  // The printer's address in the list (kept as the server address; owned by
  // the data), or null without a list or entry.
  CFStringRef GetMeltrinPrinterAddress(CFStringRef printerName);
  // Stores the address for the printer (null: the current printer) with the
  // two-way switch off, and saves the list when that worked. Whether both
  // worked.
  bool SetMeltrinPrinterAddress(const char* printerName, const char* address);

  // The display the panel made (not owned); null before and after.
  UI_PrinterInfo* display = nullptr;
  bool hideToner = false;
  bool binPaperLevel = false;
  // The session's current printer's name (the printing system's).
  CFStringRef GetPrinterName() const { return mPrinterName; }
  CFStringRef GetServerAddress() const { return mServerAddress; }

 private:
  CFStringRef mPrinterName = nullptr;    // not retained
  CFStringRef mServerAddress = nullptr;  // retained copy
  std::unique_ptr<VEKMeltrinPrinterPList> mList;
  bool mValid = false;
  std::vector<UI_PrinterInfo::SummaryLine> mSummary;  // the summary being given
  size_t mSummaryLine = 0;                            // its next line
};

}  // namespace statora
