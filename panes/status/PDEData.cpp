/*
 * Builds the status pane's data for the session's current printer. The constructor takes the
 * printer's name, rereads the preferences list, looks up the printer's address in it, and notes
 * whether the model's controls have the two consumable options. GetSummaryLine hands out the
 * display's summary lines one call at a time and keeps a copy of them between calls. The data owns
 * the list, and it holds its own reference to the address it found until the list is reset,
 * another lookup replaces it, or the data goes.
 */
#include "PDEData.h"

#include <new>

#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "ppd/PPDXControls.h"
#include "ppd/VEKPPD.h"
#include "printers/VEKMeltrinPrinterPList.h"

namespace statora {

namespace {

bool HasSpecialOption(VEKPPD* model, const char* keyword) {
  // Only whether the option exists counts; a null model, or a model without controls, gives false.
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  return controls && controls->FindSpecialOption(keyword, true) != nullptr;
}

void Append(CFMutableStringRef to, const CString& text) {
  if (!text.Empty()) CFStringAppendCString(to, text, GetApplicationTextEncoding());
}

}  // namespace

PDEData::PDEData(PMPrintSession session, VEKPPD* model) {
  mPrinterName = GetCurrentPrinterName(session);
  // Without a printer name the data stays invalid, and hideToner and binPaperLevel stay false.
  if (!mPrinterName) return;
  ResetMeltrinPrinterList();
  GetMeltrinPrinterAddress(mPrinterName);
  hideToner = HasSpecialOption(model, kHideTonerKeyword);
  binPaperLevel = HasSpecialOption(model, kBinPaperLevelKeyword);
  mValid = true;
}

PDEData::~PDEData() {
  if (mServerAddress) CFRelease(mServerAddress);
}

bool PDEData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& valid) {
  valid = true;
  // The lines are copied only at index 0, so every line of one summary comes from the same copy
  // even if the display changes between calls.
  if (mSummaryLine == 0) mSummary = display ? display->CopySummary() : std::vector<UI_PrinterInfo::SummaryLine>();
  if (mSummaryLine < mSummary.size()) {
    Append(title, mSummary[mSummaryLine].first);
    Append(value, mSummary[mSummaryLine].second);
    ++mSummaryLine;
    return true;
  }
  // Index 0 here means the display had no lines; a later index means every line has been given and
  // this call appended nothing. Example with two lines: the calls return true, true, then false
  // with valid false.
  if (mSummaryLine == 0) {
    CFOwned<CFStringRef> none(PDEBundle::GetLocalizedCFString(CFSTR("N/A")));
    if (none) {
      CFStringAppend(title, none);
      CFStringAppend(value, none);
    }
  } else {
    valid = false;
  }
  mSummaryLine = 0;
  mSummary.clear();
  return false;
}

bool PDEData::ResetMeltrinPrinterList() {
  if (mServerAddress) CFRelease(mServerAddress);
  mServerAddress = nullptr;
  mList.reset(new (std::nothrow) VEKMeltrinPrinterPList);
  return mList && mList->IsValid();
}

CFStringRef PDEData::GetMeltrinPrinterAddress(CFStringRef printerName) {
  if (!mList) return nullptr;
  CFStringRef found = mList->Find(printerName);
  // The found string is retained so that the data holds its own reference, and the old address is
  // released only after that.
  if (found) CFRetain(found);
  if (mServerAddress) CFRelease(mServerAddress);
  mServerAddress = found;
  return mServerAddress;
}

bool PDEData::SetMeltrinPrinterAddress(const char* printerName, const char* address) {
  if (!mList) return false;
  // A null printerName stands for the session's current printer.
  CString name = printerName ? CString(printerName) : CString(mPrinterName);
  CString text(address);
  return mList->Add(&name, &text, false) && mList->Save();
}

}  // namespace statora
