/*
 * Checks that the PPD has a colour roll-down whose colour-mode pop-up offers only known choices,
 * then drives that pop-up and keeps the chosen mode, its text and the print-mode title. The
 * constructor verifies the model, restores the mode from the session's print settings, loads the
 * printer address list and caches the current printer's address, then creates the expert colour
 * features that own the fetch. For a job, OutPostscriptData and the first summary line wait for
 * the fetch before reading any item. The job's PostScript goes in two passes over the same items:
 * first their keywords are suppressed, then the features are added.
 */
#include "PigmoraData.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "plugin/Identity.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "printers/VEKMeltrinPrinterPList.h"
#include "ticket/JobTicket.h"
#include "ticket/VEKJobTicket.h"

namespace {

// An expert item's PostScript up to this size needs no allocation.
constexpr int32_t kLocalPostScript = 1024;

// Either null gives false, so two null keywords never match.
bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

PigmoraData::PigmoraData(PMPrintSession session, VEKPPD* model, VEKJobTicket&, bool useServer, const char* serverName)
    : mModel(model) {
  if (!model) return;
  // The printer info is made before the PPD check, so it exists even when the model fails
  // verification.
  mPrinterInfo.reset(new (std::nothrow) PrinterInfoTicket(session));
  mValid = VerifyPPD(*model);
  if (!mValid) return;
  // The name is copied, so the list lookup and the destructor own their own reference.
  if (CFStringRef name = GetCurrentPrinterName(session)) mPrinterName = CFStringCreateCopy(nullptr, name);
  {
    PrintSettingsTicket settings(session);
    // Only the colour mode is read back, into mColorMode; a missing value leaves it as it was.
    RestoreSettingsFromJobTicket(&settings);
  }
  ResetMeltrinPrinterList();
  // Called only for its side effect of caching the address in mPrinterAddress; the two-way flag is
  // not asked for.
  GetMeltrinPrinterAddress(mPrinterName, nullptr);
  mFeatures.reset(new (std::nothrow) ExpertColorFeatures(model, useServer, serverName, true, true, nullptr));
  // The data is valid only when the features object could be allocated.
  mValid = mFeatures != nullptr;
}

PigmoraData::~PigmoraData() {
  // Stops the fetch before anything it could reach goes.
  mFeatures.reset();
  mPrinters.reset();
  // Each of the four strings is null or a copy this object made, so each is released once.
  for (CFStringRef text : {mPrinterName, mPrinterAddress, mColorModeText, mPrintModeTitle}) {
    if (text) CFRelease(text);
  }
}

// ---- The PPD check -----------------------------------------------------------

bool PigmoraData::VerifyPPD(VEKPPD& model) {
  PPDXScrollPane* pane = nullptr;
  // A PPD without the print scroll pane fails before the groups are searched.
  if (!GetScrollPane(model, kTorvoPrintScrollPane, pane)) return false;
  PPDXGroups* groups = model.GetGroups();
  // A group with the colour keyword that is not a roll-down counts as missing.
  mColorGroup = groups ? dynamic_cast<PPDXRollDown*>(groups->Find(kPigmoraRollDownKeyword, true)) : nullptr;
  return mColorGroup && VerifyPPDControls(mColorGroup);
}

bool PigmoraData::VerifyPPDControls(PPDXRollDown* rollDown) {
  PPDXControls* controls = rollDown ? rollDown->Controls() : nullptr;
  if (!controls) return false;
  bool verified = false;
  CNTL_TYPE type = kCntlNone;
  // Every colour-mode pop-up must pass; one bad pop-up fails the whole check, and the last good
  // one becomes mColorModeControl.
  for (PPDXControl* control = controls->First(type); control; control = controls->Next(type)) {
    if (type != kCntlPopup || !Same(control->Keyword(), kColorModeKeyword)) continue;
    auto* popup = static_cast<PPDXPopupControl*>(control);
    if (!VerifyColorModeControl(popup)) return false;
    mColorModeControl = popup;
    verified = true;
  }
  return verified && mColorGroup && mColorModeControl;
}

bool PigmoraData::VerifyColorModeControl(PPDXPopupControl* control) {
  // Fewer than two choices fail outright.
  if (!control || control->ItemCount() < 2) return false;
  const int32_t count = control->ItemCount();
  _PopupItem* item = control->FirstItem();
  // Each choice must be standard, grayscale (either spelling), expert or printer default; any
  // other keyword fails the control. A repeated kind overwrites the earlier keyword and name.
  // Example: Standard and Gray pass; Standard and Expert fail, because standard and grayscale must
  // both be present, while expert and default are optional.
  for (int32_t i = 0; i < count; ++i, item = control->NextItem()) {
    if (!item) return false;
    const char* keyword = item->Keyword();
    CString* pair[2];
    if (Same(keyword, kPigmora_StandardColorKeyword)) {
      pair[0] = &mStandardKeyword, pair[1] = &mStandardName;
    } else if (Same(keyword, kPigmora_GrayscaleKeyword) || Same(keyword, kPigmora_GrayKeyword)) {
      pair[0] = &mGrayscaleKeyword, pair[1] = &mGrayscaleName;
    } else if (Same(keyword, kPigmora_ExpertKeyword)) {
      pair[0] = &mExpertKeyword, pair[1] = &mExpertName;
    } else if (Same(keyword, kPigmora_PrinterDefault)) {
      pair[0] = &mDefaultKeyword, pair[1] = &mDefaultName;
    } else {
      return false;
    }
    pair[0]->SetBuffer(keyword);
    pair[1]->SetBuffer(item->UserName());
  }
  return !mStandardKeyword.Empty() && !mStandardName.Empty() && !mGrayscaleKeyword.Empty() && !mGrayscaleName.Empty();
}

// ---- The colour mode ---------------------------------------------------------

void PigmoraData::SetColorMode(int mode) {
  const char* wanted = nullptr;
  switch (mode) {
    case kStandardColorMode:
      wanted = kPigmora_StandardColorKeyword;
      break;
    case kGrayscaleColorMode:
      // The recorded keyword is used here, so whichever grayscale spelling the PPD has gets
      // selected.
      wanted = mGrayscaleKeyword;
      break;
    case kExpertColorMode:
      // Without an expert choice the pop-up falls back to standard.
      wanted = mExpertKeyword.Empty() ? kPigmora_StandardColorKeyword : kPigmora_ExpertKeyword;
      break;
    default:
      return;
  }
  if (!mColorModeControl || !wanted) return;
  const int32_t count = mColorModeControl->ItemCount();
  _PopupItem* item = mColorModeControl->FirstItem();
  // Positions are 1-based; if a keyword repeats, the last match stays selected.
  for (int32_t position = 1; item && position <= count; ++position, item = mColorModeControl->NextItem()) {
    if (Same(item->Keyword(), wanted)) mColorModeControl->SetValue(position);
  }
}

void PigmoraData::Replace(CFStringRef& field, CFStringRef text) {
  // The copy is taken before the old string is released, so text may be the field's own current
  // value.
  CFStringRef copy = CFStringCreateCopy(nullptr, text);
  if (field) CFRelease(field);
  field = copy;
}

void PigmoraData::SetColorModeValue(CFStringRef text, int32_t mode) {
  // A null text leaves both the text and the mode unchanged.
  if (!text) return;
  Replace(mColorModeText, text);
  mColorMode = mode;
}

void PigmoraData::SetPrintModeTitle(CFStringRef title) {
  if (title) Replace(mPrintModeTitle, title);
}

int PigmoraData::GetColorModeValueKeyword(char* out, size_t size) {
  if (!mColorModeControl) return 0;
  const int32_t position = mColorModeControl->GetValue();
  // A selection outside 1…ItemCount yields 0 and leaves out untouched.
  if (position < 1 || position > mColorModeControl->ItemCount()) return 0;
  int32_t at = 1;
  _PopupItem* item = mColorModeControl->FirstItem();
  while (item && at < position) item = mColorModeControl->NextItem(), ++at;
  if (item && item->Keyword()) pigmora::CopyInto(out, size, item->Keyword());
  // Returns the 1-based position of the selection; out gets that choice's keyword.
  return position;
}

OSStatus PigmoraData::SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef clientID) {
  // A negative mode means none was chosen, so nothing is saved and the call still succeeds.
  if (mColorMode < 0) return noErr;
  if (!ticket) return paramErr;
  CFOwned<CFMutableStringRef> key(CreateClientIdentifier(CFStringMakeConstantString(kColorModeTicketSuffix)));
  // If the key cannot be made, nothing is saved and no error is reported.
  if (!key.get()) return noErr;
  return ticket->Set(clientID, key.get(), long(mColorMode), false);
}

OSStatus PigmoraData::RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket) {
  if (!ticket) return paramErr;
  CFOwned<CFMutableStringRef> key(CreateClientIdentifier(CFStringMakeConstantString(kColorModeTicketSuffix)));
  if (!key.get()) return noErr;
  long value = 0;
  const OSStatus status = ticket->GetInt(key.get(), value);
  // On a failed read the mode stays as it was; the status is passed back.
  if (status == noErr) mColorMode = int32_t(value);
  return status;
}

// ---- The injection entries ---------------------------------------------------

namespace {

// The status of a ticket call that failed; never 0.
OSStatus Failure(const VEKJobTicket& ticket) { return ticket.GetStatus() != noErr ? ticket.GetStatus() : paramErr; }

bool AddKeyword(VEKJobTicket& ticket, const char* keyword) {
  // A null keyword adds nothing and counts as success.
  if (!keyword) return true;
  // The keyword's bytes go in without the terminating NUL.
  return ticket.Add(kInjectSiteSuppressFeature, reinterpret_cast<unsigned char*>(const_cast<char*>(keyword)),
                    std::strlen(keyword));
}

}  // namespace

OSStatus PigmoraData::SupressApplePostscript(VEKJobTicket& ticket) {
  // The order is: the colour-mode keyword, each pane control's keyword, then each expert item's
  // feature keyword. The first failed add returns the ticket's status.
  if (mColorModeControl && !AddKeyword(ticket, mColorModeControl->Keyword())) return Failure(ticket);
  if (!mFeatures) return noErr;
  if (PigmoraPaneItemList* pane = mFeatures->getPigmoraPaneFeatures()) {
    for (PigmoraItem* item = pane->firstItem(); item; item = item->next()) {
      PPDXControl* control = item->getPPDXControl();
      if (control && !AddKeyword(ticket, control->Keyword())) return Failure(ticket);
    }
  }
  for (PigmoraItem* item = mFeatures->FirstExpertColorItem(); item; item = mFeatures->NextExpertColorItem()) {
    if (!AddKeyword(ticket, item->getFeatureKeyword())) return Failure(ticket);
  }
  return noErr;
}

OSStatus PigmoraData::AddFeature(VEKJobTicket& ticket, PPDXControl* control) {
  return ticket.Add(kInjectSiteFeature, control) ? noErr : Failure(ticket);
}

OSStatus PigmoraData::OutPostscriptData(VEKJobTicket& ticket) {
  // Waiting first means the job sees the finished item lists.
  WaitForFetch();
  if (mFeatures) mFeatures->KeepPPDItemsForTheJob();
  // The suppressions go in before any feature, and only the first error is returned.
  if (OSStatus status = SupressApplePostscript(ticket); status != noErr) return status;
  if (mColorModeControl) {
    if (OSStatus status = AddFeature(ticket, mColorModeControl); status != noErr) return status;
  }
  if (!mFeatures) return noErr;
  if (PigmoraPaneItemList* pane = mFeatures->getPigmoraPaneFeatures()) {
    for (PigmoraItem* item = pane->firstItem(); item; item = item->next()) {
      PPDXControl* control = item->getPPDXControl();
      // Pane items without a PPD control send nothing.
      if (!control) continue;
      if (OSStatus status = AddFeature(ticket, control); status != noErr) return status;
    }
  }
  return AddExpertFeatures(ticket);
}

OSStatus PigmoraData::AddExpertFeatures(VEKJobTicket& ticket) {
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  ExpertColorFeatures& features = *mFeatures;
  features.ResetCursors();
  for (;;) {
    // A query with no buffer returns the next item's PostScript length as a negative number. A
    // result of 0 is an item that sends nothing, or the end of the walk, which the current item
    // tells apart. A positive result is an error.
    const int32_t query = features.getPostscriptFeatureData(nullptr, 0, false);
    if (query == 0) {
      if (!features.CurrentExpertColorItem()) return noErr;  // the walk is over
      continue;                                              // this item sends nothing
    }
    if (query > 0) return paramErr;
    const int32_t length = -query;
    unsigned char local[kLocalPostScript];
    std::unique_ptr<unsigned char, Free> block;
    unsigned char* buffer = local;
    // Example: a query of -300 uses the 1024-byte stack buffer, while -1500 allocates 1500 bytes,
    // freed at the end of the iteration.
    if (length > kLocalPostScript) {
      block.reset(static_cast<unsigned char*>(std::malloc(size_t(length))));
      if (!block) return memFullErr;
      buffer = block.get();
    }
    const int32_t written = features.getPostscriptFeatureData(buffer, length, true);
    // The write must produce between 1 and the queried length bytes; anything else is treated as
    // an error.
    if (written <= 0 || written > length) return paramErr;
    if (!ticket.Add(kInjectSiteFeature, buffer, static_cast<unsigned long>(written))) return Failure(ticket);
  }
}

// ---- The summary --------------------------------------------------------------

bool PigmoraData::ReportColorMode(CFMutableStringRef title, CFMutableStringRef value) {
  if (mPrintModeTitle && title) CFStringReplaceAll(title, mPrintModeTitle);
  if (mColorModeText && value) CFStringReplaceAll(value, mColorModeText);
  // A line exists only when both the title and the mode text are set; each output is replaced only
  // if its own value is set.
  return mPrintModeTitle && mColorModeText;
}

bool PigmoraData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& enabled) {
  enabled = true;
  bool line = false;
  // Each call yields one line: the colour-mode line, then the pane lines until they run out, then
  // the expert lines. When no line comes back, the phase resets so the next call starts again. If
  // the colour-mode line is missing, no pane or expert lines follow.
  switch (mSummaryPhase) {
    case kColorModeLine:
      // The wait and cursor reset happen only on the first line of each summary.
      WaitForFetch();
      if (mFeatures) mFeatures->ResetCursors();
      line = ReportColorMode(title, value);
      mSummaryPhase = kPaneLines;
      break;
    case kPaneLines:
      line = mFeatures && mFeatures->getPigmoraPaneFeatureInfo(title, value, enabled);
      if (line) break;
      mSummaryPhase = kExpertLines;
      [[fallthrough]];
    case kExpertLines:
      line = mFeatures && mFeatures->getExpertColorFeatureInfo(title, value, enabled);
      break;
  }
  if (!line) mSummaryPhase = kColorModeLine;
  return line;
}

// ---- The colour items ---------------------------------------------------------

void PigmoraData::AddProgressHandler(PigmoraProgressHandler* handler, bool async) {
  if (!mFeatures) return;
  // Async mode is set before the handler is installed.
  mFeatures->setAsyncMode(async);
  mFeatures->setProgressHandler(handler);
}

PigmoraItemList* PigmoraData::UpdateSettings(VEKPPD* model, bool useServer, const char* serverName, bool fetch) {
  if (!mFeatures) return nullptr;
  // A null model keeps the one already held.
  if (model) mModel = model;
  mFeatures->updatePigmoraSettings(mModel, useServer, serverName, fetch);
  // In async mode no list is returned.
  return mFeatures->isAsyncMode() ? nullptr : mFeatures->getExpertColorFeatures();
}

void PigmoraData::WaitForFetch() {
  if (mFeatures) mFeatures->WaitForFetch();
}

// ---- The printer address list -------------------------------------------------

bool PigmoraData::ResetMeltrinPrinterList() {
  // The old list is dropped even when the new one fails to allocate or is invalid.
  mPrinters.reset(new (std::nothrow) VEKMeltrinPrinterPList());
  return mPrinters && mPrinters->IsValid();
}

CFStringRef PigmoraData::GetMeltrinPrinterAddress(CFStringRef printer, bool* twoWay) {
  if (!mPrinters || !printer) return nullptr;
  CFStringRef address = mPrinters->Find(printer);
  if (mPrinterAddress) CFRelease(mPrinterAddress);
  // Keeps its own copy, or null when the printer is not listed; the flag is written only for a
  // listed printer.
  mPrinterAddress = address ? CFStringCreateCopy(nullptr, address) : nullptr;
  if (address && twoWay) *twoWay = mPrinters->getIPEnabled(printer);
  return address;
}

bool PigmoraData::SetMeltrinPrinterAddress(CString* printer, CString* address, bool twoWay) {
  if (!mPrinters) return false;
  std::unique_ptr<CString> current;
  if (!printer) {
    // With no printer given, the current printer's name is used.
    current.reset(new (std::nothrow) CString(mPrinterName));
    printer = current.get();
  }
  // Both the add and the save must succeed for the call to report true.
  if (!printer || !mPrinters->Add(printer, address, twoWay)) return false;
  return mPrinters->Save();
}

void PigmoraData::SetIPAddressEnabled(bool on) {
  if (!mPrinters || !mPrinterName) return;
  // The list is saved only when the flag change succeeds.
  if (mPrinters->setIPEnabled(mPrinterName, on)) mPrinters->Save();
}
