#include "ProjectPDE.h"

#include <cstdio>
#include <new>

#include "PDEData.h"
#include "UI_Panel.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/LocatePPD.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace statora {

namespace {

constexpr UInt32 kPaneWidth = 525;
constexpr UInt32 kPaneHeight = 200;

// The status of a ticket call that failed, never 0, told on standard error
// with what failed.
OSStatus ReportFailure(const char* what, const VEKJobTicket& job) {
  const OSStatus status = job.GetStatus() != noErr ? job.GetStatus() : OSStatus(ioErr);
  std::fprintf(stderr, "Statora: %s (%d)\n", what, int(status));
  return status;
}

}  // namespace

ProjectPDE::ProjectPDE() : mBundle(CFStringCreateCopy(nullptr, GetBundleID())) {
  CFBundleRef bundle = mBundle.Get();
  if (!bundle) return;
  // Opening the map makes it current; the host's resource chain stays as it
  // was.
  const ResFileRefNum current = CurResFile();
  mResMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(current);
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

ProjectPDE::~ProjectPDE() {
  if (mResMap != -1) CFBundleCloseBundleResourceMap(mBundle.Get(), mResMap);
  TearDown();
  if (mNib) DisposeNibReference(mNib);
  if (mTitle) CFRelease(mTitle);
}

void ProjectPDE::TearDown() {
  mPanel.reset();
  mData.reset();
  if (mModel) mModel->Release();
  mModel = nullptr;
}

void ProjectPDE::PaneSize(UInt32& width, UInt32& height) const {
  width = kPaneWidth;
  height = kPaneHeight;
}

bool ProjectPDE::SetupPPD(VEKJobTicket*, bool& kept) {
  kept = mModel != nullptr;
  if (kept) return true;
  if (!mBundle.Identifier()) {
    mLastError = memFullErr;
    return false;
  }
  mModel = ::SetupPPD(mSession, mBundle.Identifier());
  if (mModel && !(mModel->IsValidPrinterName() && mModel->IsValidPPD())) {
    mModel->Release();
    mModel = nullptr;
  }
  return mModel != nullptr;
}

OSStatus ProjectPDE::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane, PMPrintSession session) {
  SaveRestoreResFile resources(CurResFile());
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.IsValid()) return 1;
  UseResFile(mResMap);
  if (flags) *flags = 0;
  mSession = session;
  mRef = ref;
  mParent = parentPane;
  // A pane initialised again builds its data and panel anew; it keeps its
  // model.
  mPanel.reset();
  mData.reset();

  bool ready = false;
  CFDataRef compiled = nullptr;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  if (printerInfo.Get(kPMPrinterInfoCompiledPPDKey, compiled) == noErr && compiled && key.get()) {
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    CFURLRef url = nullptr;
    FSRef file;
    CFOwned<CFURLRef> contents(CreatePDEContentsURL(mBundle.Identifier()));
    bool kept = false;
    if (GetPPDFile(session, url, file) == noErr && contents.get()) {
      PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
      if (printers.IsValid() && PPDX::ValidateFileName(url, printers.GetNameArray(), nullptr) && SetupPPD(&job, kept)) {
        mData.reset(new (std::nothrow) PDEData(session, mModel));
        if (mData && mData->IsValid()) mPanel.reset(new (std::nothrow) UI_Panel(mNib, parentPane, mData.get()));
        if (mPanel) {
          job.Save(mBundle.Identifier());
          ready = true;
        }
      }
    }
  }
  mInitialised = ready;
  if (ready) return noErr;
  // A pane that does not apply holds no controls.
  TearDown();
  return 1;
}

OSStatus ProjectPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  PrintSettingsTicket settings(session);
  if (!session || !settings.IsValid()) return 1;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  VEKJobTicket job(&settings, key.get());
  OSStatus result = job.IsValid() ? OSStatus(noErr) : OSStatus(1);
  OSStatus kept = noErr;

  if (result == noErr && reinitialize) {
    mSession = session;
    TearDown();
    bool kept = false;
    if (!SetupPPD(&job, kept)) {
      result = 1;
    } else {
      mData.reset(new (std::nothrow) PDEData(session, mModel));
      if (!mData || !mData->IsValid()) result = memFullErr;
    }
    if (result == noErr) {
      mPanel.reset(new (std::nothrow) UI_Panel(mNib, mParent, mData.get()));
      if (!mPanel) result = memFullErr;
    }
    if (result == noErr && mParent && IsControlVisible(mParent)) mPanel->Show();
  } else if (result == noErr) {
    if (!mModel) return noErr;
    if (mPanel) mPanel->CommitUserChanges();
    if (mData) mData->OutPostscriptData(&job);
    if (!job.SavePPD(mModel, mBundle.Identifier()))
      kept = ReportFailure("the pane's settings could not be kept in the print settings", job);
  }

  if (result == noErr) {
    job.Save(mBundle.Identifier());
  } else if (mModel) {
    mModel->Release();
    mModel = nullptr;
  }
  return result != noErr ? result : kept;
}

OSStatus ProjectPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  if (!titles || !values) return kPMInvalidPDEContext;
  *titles = nullptr;
  *values = nullptr;
  SaveRestoreResFile resources(mResMap);
  CFOwned<CFMutableArrayRef> titleList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFOwned<CFMutableArrayRef> valueList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  if (!titleList || !valueList) return memFullErr;
  if (!mData) return noErr;
  bool more = true;
  while (more) {
    CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    if (!title || !value) return memFullErr;
    bool valid = false;
    more = mData->GetSummaryLine(title, value, valid);
    if (valid) {
      CFArrayAppendValue(titleList, title.get());
      CFArrayAppendValue(valueList, value.get());
    }
  }
  if (CFArrayGetCount(titleList) == 0) return noErr;
  *titles = static_cast<CFArrayRef>(CFRetain(titleList.get()));
  *values = static_cast<CFArrayRef>(CFRetain(valueList.get()));
  return noErr;
}

OSStatus ProjectPDE::Open() {
  if (mPanel) mPanel->Show();
  return noErr;
}

OSStatus ProjectPDE::Close() {
  if (mPanel) mPanel->Hide();
  return noErr;
}

}  // namespace statora
