#include "PigmoraPDE.h"

#include <cstdio>
#include <new>

#include "PigmoraData.h"
#include "UI_Panel.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VEKPPD.h"
#include "ticket/JobTicket.h"
#include "ticket/VEKJobTicket.h"

namespace pigmora {

namespace {

// Room for all the pane shows with its five option slots filled (the
// window "PDEMain" of the interface file).
constexpr UInt32 kPaneWidth = 525;
constexpr UInt32 kPaneHeight = 284;

// The parent pane's bounds as Initialize found them: a panel grows the
// parent pane, and a rebuilt panel starts again from these.
Rect gOrigRect = {};

// The status of a ticket call that failed; never 0: a model the ticket
// could not take at all (beyond the saved layout's limits, or memory ran
// out) leaves the ticket's status 0.
OSStatus FailureOf(const VEKJobTicket& job) { return job.GetStatus() != noErr ? job.GetStatus() : OSStatus(ioErr); }

// One line on standard error saying what failed.
OSStatus ReportFailure(const char* what, OSStatus status) {
  std::fprintf(stderr, "Pigmora: %s (%d)\n", what, int(status));
  return status;
}

// A model restored from the ticket lacks the special options (the saved
// layout does not keep them); the pane takes them from the printer's PPD,
// as a parsed model has them.
void TakeSpecialOptions(VEKPPD& model, PMPrintSession session, CFStringRef bundleID) {
  PPDXControls* controls = model.GetControls();
  VEKPPD* printer = controls ? ::SetupPPD(session, bundleID) : nullptr;
  if (!printer) return;
  if (PPDXControls* from = printer->GetControls()) {
    for (PPDXSpecialOption* option = from->FirstSpecialOption(); option; option = from->NextSpecialOption()) {
      PointerList noFlags;
      const CString* value = option->GetValue();
      controls->Add(new (std::nothrow) PPDXSpecialOption(option->Keyword(), option->UserName(), noFlags,
                                                         value ? static_cast<const char*>(*value) : nullptr,
                                                         nullptr, 0, option->IsVisible()));
    }
  }
  printer->Release();
}

}  // namespace

PigmoraPDE::PigmoraPDE() : mBundle(CFStringCreateCopy(nullptr, GetBundleID())) {
  CFBundleRef bundle = mBundle.Get();
  if (!bundle) return;
  // Opening the map makes it current; the host's resource chain stays as it
  // was.
  const ResFileRefNum current = CurResFile();
  mResMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(current);
  if (mResMap == -1) return;
  PDEBundle::InitBundle(bundle);
  CFOwned<CFStringRef> nibName(CreateNIBFileName());
  mLastError = CreateNibReferenceWithCFBundle(bundle, nibName, &mNib);
  if (mLastError != noErr) {
    mNib = nullptr;
    return;
  }
  mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
  mValid = true;
}

PigmoraPDE::~PigmoraPDE() {
  if (mResMap != -1) CFBundleCloseBundleResourceMap(mBundle.Get(), mResMap);
  mResMap = -1;
  if (mNib) DisposeNibReference(mNib);
  TearDown();
  if (mTitle) CFRelease(mTitle);
}

void PigmoraPDE::TearDown() {
  delete mData;
  mData = nullptr;
  delete mPanel;
  mPanel = nullptr;
  if (mModel) mModel->Release();
  mModel = nullptr;
}

void PigmoraPDE::PaneSize(UInt32& width, UInt32& height) const {
  width = kPaneWidth;
  height = kPaneHeight;
}

bool PigmoraPDE::SetupPPD(VEKJobTicket& jobTicket) {
  CFStringRef id = mBundle.Identifier();
  if (!id) {
    mLastError = memFullErr;
    return false;
  }
  CFURLRef url = nullptr;
  FSRef file;
  GetPPDFile(mSession, url, file);
  VEKPPD* model = url ? jobTicket.RestorePPD(id, url) : nullptr;
  if (model) TakeSpecialOptions(*model, mSession, id);
  if (!model) {
    model = ::SetupPPD(mSession, id);
    if (model && !(model->IsValidPrinterName() && model->IsValidPPD())) {
      model->Release();
      model = nullptr;
    }
  }
  mModel = model;
  return true;
}

bool PigmoraPDE::BuildDataAndPanel(VEKJobTicket& jobTicket) {
  mData = new (std::nothrow) PigmoraData(mSession, mModel, jobTicket, false, nullptr);
  if (!mData || !mData->IsValid()) return false;
  mPanel = new (std::nothrow) UI_Panel(mNib, mParent, mData);
  return mPanel && mPanel->IsValid();
}

OSStatus PigmoraPDE::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane, PMPrintSession session) {
  SaveRestoreResFile resources(CurResFile());
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.IsValid()) return 1;
  UseResFile(mResMap);
  if (flags) *flags = 0;
  mSession = session;
  mRef = ref;
  // A pane initialised again starts over, from the bounds its pane had.
  const bool rebuilt = mPanel && parentPane == mParent;
  TearDown();
  mParent = parentPane;
  if (rebuilt) SetControlBounds(parentPane, &gOrigRect);
  if (parentPane) GetControlBounds(parentPane, &gOrigRect);

  bool ready = false;
  CFDataRef compiled = nullptr;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  if (printerInfo.Get(kPMPrinterInfoCompiledPPDKey, compiled) == noErr && compiled && key.get()) {
    CFStringRef id = mBundle.Identifier();
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    CFURLRef url = nullptr;
    FSRef file;
    CFOwned<CFURLRef> contents(id ? CreatePDEContentsURL(id) : nullptr);
    if (GetPPDFile(session, url, file) == noErr && contents.get()) {
      PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
      if (printers.IsValid() && !PPDX::ValidateFileName(url, printers.GetNameArray(), nullptr)) {
        job.Invalidate(id);
      } else if (printers.IsValid() && SetupPPD(job) && BuildDataAndPanel(job)) {
        job.Save(id);
        ready = true;
      }
    }
  }
  if (ready) return noErr;
  TearDown();
  return 1;
}

OSStatus PigmoraPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket ticket(session);
  if (!session || !ticket.IsValid()) return 1;
  mSession = session;
  CFStringRef id = mBundle.Identifier();
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  if (!key.get()) {
    TearDown();
    return noErr;
  }
  PrintSettingsTicket settings(session);
  VEKJobTicket job(&settings, key.get());
  OSStatus result = job.IsValid() ? OSStatus(noErr) : OSStatus(1);
  // A model the ticket could not keep: the job still gets its PostScript,
  // but the next one would lose every choice of the pane.
  OSStatus kept = noErr;

  if (result == noErr && !reinitialize) {
    if (!mModel) return noErr;
    if (mPanel) mPanel->CommitUserChanges();
    if (mData) {
      mData->SaveSettingsToJobTicket(&settings, id);
      result = mData->OutPostscriptData(job);
    }
    if (result == noErr && !job.SavePPD(mModel, id))
      kept = ReportFailure("the colour settings could not be kept in the print settings", FailureOf(job));
  } else if (result == noErr) {
    // The data goes first: it stops the fetch that reads the model and
    // reports to the old panel.
    TearDown();
    SetupPPD(job);
    if (mParent) SetControlBounds(mParent, &gOrigRect);
    if (!BuildDataAndPanel(job)) result = memFullErr;
    if (result == noErr && mParent && IsControlVisible(mParent)) mPanel->Show();
  }

  if (result != noErr) {
    TearDown();
    return result;
  }
  // A job that would go without its colour settings is no success.
  if (!job.Save(id)) return ReportFailure("the colour settings could not be written into the job", FailureOf(job));
  return kept;
}

OSStatus PigmoraPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resources(mResMap);
  CFOwned<CFMutableArrayRef> titleList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFOwned<CFMutableArrayRef> valueList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  if (!titleList || !valueList) return memFullErr;
  if (!mData) return noErr;
  if (!titles || !values) return kPMInvalidPDEContext;
  for (;;) {
    CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    if (!title || !value) return memFullErr;
    bool enabled = true;
    if (!mData->GetSummaryLine(title, value, enabled)) break;
    CFArrayAppendValue(titleList, title.get());
    CFArrayAppendValue(valueList, value.get());
  }
  if (CFArrayGetCount(titleList) == 0) return noErr;
  *titles = static_cast<CFArrayRef>(CFRetain(titleList.get()));
  *values = static_cast<CFArrayRef>(CFRetain(valueList.get()));
  return noErr;
}

OSStatus PigmoraPDE::Open() {
  if (mPanel) mPanel->Show();
  return noErr;
}

OSStatus PigmoraPDE::Close() {
  if (mPanel) mPanel->Hide();
  return noErr;
}

}  // namespace pigmora
