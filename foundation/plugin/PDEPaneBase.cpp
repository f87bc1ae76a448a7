/*
 * Implements the shared pane base. The constructor acquires the bundle, the resource map, the
 * interface-file reference and the title, and the destructor releases each one that was acquired.
 * BeginInitialize and CheckPrinter serve a pane's Initialize. SaveModel and SaveJob turn a ticket
 * write's false into a status through FailureOf and report it with Tell.
 */
#include "plugin/PDEPaneBase.h"

#include <cstdio>

#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDX.h"
#include "ticket/JobTicket.h"
#include "ticket/VEKJobTicket.h"

// Bundle takes ownership of the copy and releases it; GetBundleID's own string is constant and
// must not be released.
PDEPaneBase::PDEPaneBase(const Traits& traits)
    : mBundle(CFStringCreateCopy(nullptr, GetBundleID())), mTraits(traits) {
  CFBundleRef bundle = mBundle.Get();
  // Without a bundle, mValid stays false and mResMap stays -1, so the destructor closes no map.
  if (!bundle) return;
  // Opening the map makes it current; the host's resource chain stays as it
  // was.
  const ResFileRefNum current = CurResFile();
  mResMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(current);
  PDEBundle::InitBundle(bundle);
  if (traits.interfaceFile) {
    CFOwned<CFStringRef> nibName(CreateNIBFileName());
    if (CreateNibReferenceWithCFBundle(bundle, nibName, &mNib) != noErr) mNib = nullptr;
  }
  mTitle = PDEBundle::GetLocalizedCFString(traits.titleKey);
  // A missing title does not make the pane invalid.
  mValid = mResMap != -1 && (!traits.interfaceFile || mNib);
}

PDEPaneBase::~PDEPaneBase() {
  if (mResMap != -1) CFBundleCloseBundleResourceMap(mBundle.Get(), mResMap);
  if (mNib) DisposeNibReference(mNib);
  if (mTitle) CFRelease(mTitle);
}

void PDEPaneBase::PaneSize(UInt32& width, UInt32& height) const {
  width = mTraits.width;
  height = mTraits.height;
}

OSStatus PDEPaneBase::Open() {
  ShowPanel(true);
  return noErr;
}

OSStatus PDEPaneBase::Close() {
  ShowPanel(false);
  return noErr;
}

void PDEPaneBase::ShowPanel(bool) {}

bool PDEPaneBase::BeginInitialize(PMPrintSession session, const PrinterInfoTicket& printerInfo, PMPDEFlags* flags,
                                  PMPDERef ref, ControlRef parent) {
  if (!session || !printerInfo.IsValid()) return false;
  if (flags) *flags = 0;
  mSession = session;
  mRef = ref;
  mParent = parent;
  return true;
}

PDEPaneBase::Printer PDEPaneBase::CheckPrinter(PMPrintSession session, PrinterInfoTicket& printerInfo,
                                               CFURLRef& url) {
  CFDataRef compiled = nullptr;
  if (printerInfo.Get(kPMPrinterInfoCompiledPPDKey, compiled) != noErr || !compiled) return Printer::Unusable;
  CFStringRef id = mBundle.Identifier();
  CFOwned<CFURLRef> contents(id ? CreatePDEContentsURL(id) : nullptr);
  FSRef file;
  url = nullptr;
  // url is cleared before GetPPDFile, so it carries no earlier value into an Unusable result.
  if (GetPPDFile(session, url, file) != noErr || !contents.get()) return Printer::Unusable;
  PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
  if (!printers.IsValid()) return Printer::Unusable;
  // The printer list is read from the bundle's Contents folder and matched against the PPD file
  // name.
  return PPDX::ValidateFileName(url, printers.GetNameArray(), nullptr) ? Printer::Listed : Printer::NotListed;
}

OSStatus PDEPaneBase::SaveModel(VEKJobTicket& job, VEKPPD* model, const char* what) const {
  return job.SavePPD(model, mBundle.Identifier()) ? OSStatus(noErr) : Tell(what, FailureOf(job));
}

OSStatus PDEPaneBase::SaveJob(VEKJobTicket& job, const char* what) const {
  return job.Save(mBundle.Identifier()) ? OSStatus(noErr) : Tell(what, FailureOf(job));
}

OSStatus PDEPaneBase::FailureOf(const VEKJobTicket& job) {
  // A ticket call that failed but left status 0 still yields ioErr, so SaveModel and SaveJob never
  // report success for a failed write.
  return job.GetStatus() != noErr ? job.GetStatus() : OSStatus(ioErr);
}

OSStatus PDEPaneBase::Tell(const char* what, OSStatus status) const {
  std::fprintf(stderr, "%s: %s (%d)\n", mTraits.name, what, int(status));
  return status;
}
