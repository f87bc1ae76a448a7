#include "TorvoJobNotesPDE.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "JobNoteStrings.h"
#include "NoteEncryption.h"
#include "SharedPPDManager.h"
#include "UI_EditControl.h"
#include "UI_Panel.h"
#include "VEKJobNoteList.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/LocatePPD.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace {

constexpr UInt32 kPaneWidth = 525;
constexpr UInt32 kPaneHeight = 450;
// A summary value shows at most this many characters of a note's text.
constexpr size_t kSummaryCharacters = 31;
constexpr const char kEllipsisMacRoman[] = "\xC9";

// The byte length of the first `count` characters of UTF-8 text.
size_t prefixBytes(const char* text, size_t count) {
  size_t at = 0;
  for (size_t seen = 0; text[at]; ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return at;
}

// The summary value of a note: the mask for secret notes, its
// text (cut, with an ellipsis) otherwise, "" without text.
CFStringRef summaryValue(const PPDXJobNote& control) {
  if (control.IsSecret()) {
    char* mask = newInitalizedCString(kMaskLength, kMaskCharacter);
    CFStringRef value = mask ? CFStringCreateWithCString(nullptr, mask, kCFStringEncodingMacRoman) : nullptr;
    std::free(mask);
    return value;
  }
  const char* text = control.GetNotes();
  if (!text) return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  const size_t cut = prefixBytes(text, kSummaryCharacters);
  CFStringRef shown = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(cut),
                                              kCFStringEncodingUTF8, false);
  if (!shown || text[cut] == '\0') return shown;
  CFMutableStringRef value = CFStringCreateMutableCopy(nullptr, 0, shown);
  CFRelease(shown);
  if (value) CFStringAppendCString(value, kEllipsisMacRoman, kCFStringEncodingMacRoman);
  return value;
}

// The status a failed ticket operation left; ioErr when it left none.
OSStatus failureOf(const VEKJobTicket& job) { return job.GetStatus() != noErr ? job.GetStatus() : OSStatus(ioErr); }

// One line on standard error saying what failed; never a note's text.
void reportFailure(const char* what, OSStatus status) {
  std::fprintf(stderr, "TorvoJobNotes: %s (%d)\n", what, int(status));
}

void reportUnencrypted(const VEKJobNote& note, OSStatus status) {
  char title[256] = "";
  if (note.getTitle(nullptr) <= sizeof title) note.getTitle(title);
  char what[400];
  std::snprintf(what, sizeof what, "the note \"%s\" was left out of the job: it cannot be encrypted without a valid key",
                title);
  reportFailure(what, status);
}

}  // namespace

TorvoJobNotesPDE::TorvoJobNotesPDE() : mBundle(CFStringCreateCopy(nullptr, GetBundleID())) {
  InitNoteCipher();
  CFBundleRef bundle = mBundle.Get();
  if (!bundle) return;
  // Opening the map makes it current; the host's resource chain stays as it
  // was.
  const ResFileRefNum current = CurResFile();
  mResMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(current);
  mValid = mResMap != -1;
  PDEBundle::InitBundle(bundle);
  mTitle = PDEBundle::GetLocalizedCFString(CFSTR("Torvo Job Notes"));
  LoadNoteEncryptionKey(bundle);
}

TorvoJobNotesPDE::~TorvoJobNotesPDE() {
  if (mResMap != -1) CFBundleCloseBundleResourceMap(mBundle.Get(), mResMap);
  Undo();
  if (mTitle) CFRelease(mTitle);
}

void TorvoJobNotesPDE::PaneSize(UInt32& width, UInt32& height) const {
  width = kPaneWidth;
  height = kPaneHeight;
}

void TorvoJobNotesPDE::TearDown() {
  if (mPanel) mPanel->ResetUI();
  delete mNotes;
  mNotes = nullptr;
  ReleasePPDManager(mModel);
  mModel = nullptr;
}

void TorvoJobNotesPDE::Undo() {
  TearDown();
  delete mPanel;
  mPanel = nullptr;
}

VEKPPD* TorvoJobNotesPDE::ObtainModel(PMPrintSession session, CFURLRef url, VEKJobTicket& job, bool useShared,
                                      bool& fresh) {
  fresh = false;
  if (useShared) {
    if (VEKPPD* shared = GetSharedPPDManager(url)) return shared;
  }
  VEKPPD* model = job.RestorePPD(mBundle.Identifier(), url);
  if (!model) {
    model = SetupPPD(session, mBundle.Identifier());
    if (model && !(model->IsValidPrinterName() && model->IsValidPPD())) {
      model->Release();
      model = nullptr;
    }
    fresh = model != nullptr;
  }
  // A model the registry cannot take is still this pane's alone: the
  // pane's release deletes it.
  if (model) InstallSharedPPDManager(model);
  return model;
}

OSStatus TorvoJobNotesPDE::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parent, PMPrintSession session) {
  SaveRestoreResFile resources(mResMap);
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.IsValid()) return 1;
  if (flags) *flags = 0;
  mRef = ref;
  mParent = parent;
  Undo();  // a pane initialised again starts over

  bool ready = false;
  OSStatus result = noErr;
  CFDataRef compiled = nullptr;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  if (printerInfo.Get(kPMPrinterInfoCompiledPPDKey, compiled) == noErr && compiled && key.get()) {
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    CFURLRef url = nullptr;
    FSRef file;
    CFOwned<CFURLRef> contents(CreatePDEContentsURL(mBundle.Identifier()));
    if (GetPPDFile(session, url, file) == noErr && contents.get()) {
      PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
      if (printers.IsValid() && !PPDX::ValidateFileName(url, printers.GetNameArray(), nullptr)) {
        job.Invalidate(mBundle.Identifier());
      } else if (printers.IsValid()) {
        bool fresh = false;
        mModel = ObtainModel(session, url, job, true, fresh);
        if (mModel) mNotes = new (std::nothrow) VEKJobNoteList(mModel, fresh);
        if (mNotes && mNotes->IsValid()) mPanel = new (std::nothrow) UI_Panel(parent, mNotes);
        PMCompiledPPDRef compiledPPD = nullptr;
        if (mPanel && ppdOpenCompiledPPDFromTicket(printerInfo.GetTicketRef(), &compiledPPD) == noErr) {
          ready = true;
          result = ppdCloseCompiledPPDFromTicket(compiledPPD);
        }
      }
    }
  }
  mInitialised = ready;
  if (ready) return result;
  Undo();
  return 1;
}

OSStatus TorvoJobNotesPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket ticket(session);
  if (!session || !ticket.IsValid()) return 1;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  if (!key.get()) {
    TearDown();
    return noErr;
  }
  PrintSettingsTicket settings(session);
  VEKJobTicket job(&settings, key.get());
  if (!job.IsValid()) {
    TearDown();
    return 1;
  }

  if (reinitialize) {
    TearDown();
    CFURLRef url = nullptr;
    FSRef file;
    GetPPDFile(session, url, file);
    bool fresh = false;
    mModel = ObtainModel(session, url, job, false, fresh);
    mNotes = new (std::nothrow) VEKJobNoteList(mModel, fresh);
    if (!mNotes || !mNotes->IsValid()) {
      TearDown();
      return noErr;
    }
    const OSStatus status = mPanel ? mPanel->SyncUI(mNotes) : noErr;
    if (status != noErr) TearDown();
    return status;
  }

  if (!mModel) {
    TearDown();
    return noErr;
  }
  if (mPanel) mPanel->CommitUserChanges();
  OSStatus status = mNotes ? mNotes->outInjectionData(&job, session) : OSStatus(paramErr);
  VEKJobNote* unencrypted = mNotes ? mNotes->Unencrypted() : nullptr;
  if (status != noErr && !unencrypted) {
    // No earlier job's injection file may stand in for the notes.
    job.Invalidate(mBundle.Identifier());
    TearDown();
    return status;
  }
  // A note that could not be encrypted was left out: everything else the
  // user typed is still kept and sent, and the failure reported.
  if (unencrypted) reportUnencrypted(*unencrypted, status);
  if (!job.SavePPD(mModel, mBundle.Identifier())) {
    status = failureOf(job);
    reportFailure("the notes could not be kept in the print settings", status);
  }
  if (!job.Save(mBundle.Identifier())) {
    status = failureOf(job);
    reportFailure("the notes could not be written into the job", status);
  }
  if (status != noErr) TearDown();
  return status;
}

OSStatus TorvoJobNotesPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resources(mResMap);
  CFMutableArrayRef titleList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef valueList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  OSStatus status = noErr;
  if (!titleList || !valueList)
    status = memFullErr;
  else if (!titles || !values || !mNotes || !mNotes->IsValid())
    status = kPMInvalidPDEContext;
  if (status != noErr) {
    if (titleList) CFRelease(titleList);
    if (valueList) CFRelease(valueList);
    return status;
  }
  for (VEKJobNote* note = mNotes->FirstNote(); note; note = VEKJobNoteList::NextNote(note)) {
    PPDXJobNote* control = note->Control();
    const char* name = control ? control->UserName() : nullptr;
    if (!name || !*name || !control->GetNotesOnValue()) continue;
    CFStringRef title = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    if (!title) break;
    CFStringRef value = summaryValue(*control);
    CFArrayAppendValue(titleList, title);
    CFArrayAppendValue(valueList, value ? value : CFSTR(""));
    CFRelease(title);
    if (value) CFRelease(value);
  }
  *titles = titleList;
  *values = valueList;
  return noErr;
}
