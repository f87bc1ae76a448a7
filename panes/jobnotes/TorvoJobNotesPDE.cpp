/*
 * Implements the job-notes pane. The constructor readies libgcrypt and loads the key. Initialize
 * decides whether the printer applies and builds the model, the note list and the panel. Sync
 * moves the notes between the panel and the tickets, and GetSummaryText reports the switched-on
 * notes. The panel refers into mNotes, and mNotes is built on mModel, so TearDown resets the
 * panel's UI before it deletes the list and gives the model back through the registry.
 */
#include "TorvoJobNotesPDE.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "JobNoteStrings.h"
#include "NoteEncryption.h"
#include "SharedPPDManager.h"
#include "UI_EditControl.h"
#include "UI_Panel.h"
#include "VEKJobNoteList.h"
#include "platform/cfowned.h"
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
  // Each byte that is not a continuation starts a character. The loop stops at the start of
  // character number count, so with count 2, "aéb" (é being two bytes) gives 3. Shorter text gives
  // its full byte length.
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
    // The malloc'd mask is freed once the CFString holds a copy. A failed allocation gives null,
    // and the summary value stays empty.
    CFStringRef value = mask ? CFStringCreateWithCString(nullptr, mask, kCFStringEncodingMacRoman) : nullptr;
    std::free(mask);
    return value;
  }
  const char* text = control.GetNotes();
  if (!text) return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  // Cutting at a character boundary keeps the prefix valid UTF-8. A 40-character note shows 31
  // characters and the ellipsis. One of exactly 31 characters has a zero at text[cut] and gets no
  // ellipsis.
  const size_t cut = prefixBytes(text, kSummaryCharacters);
  CFStringRef shown = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(cut),
                                              kCFStringEncodingUTF8, false);
  if (!shown || text[cut] == '\0') return shown;
  CFMutableStringRef value = CFStringCreateMutableCopy(nullptr, 0, shown);
  CFRelease(shown);
  if (value) CFStringAppendCString(value, kEllipsisMacRoman, kCFStringEncodingMacRoman);
  return value;
}

// What is told of a note left out of the job: its title, never its text.
void describeUnencrypted(const VEKJobNote& note, char* what, size_t size) {
  char title[256] = "";
  // The title is fetched only when its reported size fits the buffer; otherwise the message names
  // an empty title.
  if (note.getTitle(nullptr) <= sizeof title) note.getTitle(title);
  std::snprintf(what, size, "the note \"%s\" was left out of the job: it cannot be encrypted without a valid key",
                title);
}

}  // namespace

TorvoJobNotesPDE::TorvoJobNotesPDE()
    : PDEPaneBase(Traits{"TorvoJobNotes", CFSTR("Torvo Job Notes"), kPaneWidth, kPaneHeight, /*interfaceFile=*/false}) {
  InitNoteCipher();
  // The key is read once the cipher is ready. A missing or invalid key only leaves
  // gQw_EncryptionKey empty, and the pane is still made.
  if (CFBundleRef bundle = mBundle.Get()) LoadNoteEncryptionKey(bundle);
}

TorvoJobNotesPDE::~TorvoJobNotesPDE() { Undo(); }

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
    // A shared model comes back already retained and listed, so it is not installed again.
    if (VEKPPD* shared = GetSharedPPDManager(url)) return shared;
  }
  VEKPPD* model = job.RestorePPD(mBundle.Identifier(), url);
  if (!model) {
    model = SetupPPD(session, mBundle.Identifier());
    // A parse is kept only when the printer name and the PPD are valid; otherwise its reference is
    // given back at once.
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
  if (!BeginInitialize(session, printerInfo, flags, ref, parent)) return 1;
  Undo();  // a pane initialised again starts over

  bool ready = false;
  OSStatus result = noErr;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  CFURLRef url = nullptr;
  // Without a PostScript data-file key, or when CheckPrinter finds the printer unusable, the pane
  // does not apply and Initialize returns 1.
  const Printer printer = key.get() ? CheckPrinter(session, printerInfo, url) : Printer::Unusable;
  if (printer != Printer::Unusable) {
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    if (printer == Printer::NotListed) {
      // For an unlisted printer, the data this bundle saved in the job ticket is invalidated, and
      // Initialize returns 1.
      job.Invalidate(mBundle.Identifier());
    } else {
      bool fresh = false;
      mModel = ObtainModel(session, url, job, true, fresh);
      if (mModel) mNotes = new (std::nothrow) VEKJobNoteList(mModel, fresh);
      if (mNotes && mNotes->IsValid()) mPanel = new (std::nothrow) UI_Panel(parent, mNotes);
      PMCompiledPPDRef compiledPPD = nullptr;
      // The pane is ready only with a panel and a compiled PPD that can be opened from the
      // printer-info ticket; Initialize then returns the status of closing it.
      if (mPanel && ppdOpenCompiledPPDFromTicket(printerInfo.GetTicketRef(), &compiledPPD) == noErr) {
        ready = true;
        result = ppdCloseCompiledPPDFromTicket(compiledPPD);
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
  // Without a data-file key the pane does not apply: it is emptied, but Sync still succeeds.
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

  // A rebuild starts from an empty pane and skips the registry lookup, so the model is restored
  // from the ticket or parsed afresh.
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
    // The panel survives TearDown and is refreshed to the new list.
    const OSStatus status = mPanel ? mPanel->SyncUI(mNotes) : noErr;
    if (status != noErr) TearDown();
    return status;
  }

  if (!mModel) {
    TearDown();
    return noErr;
  }
  // Edits are committed first so that the injection data built next includes them.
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
  if (unencrypted) {
    char what[400];
    describeUnencrypted(*unencrypted, what, sizeof what);
    Tell(what, status);
  }
  // The model and the job are saved even after a note was left out. Each later failure replaces
  // status, so the last failure is returned, and any failure tears the pane down.
  if (const OSStatus kept = SaveModel(job, mModel, "the notes could not be kept in the print settings"); kept != noErr)
    status = kept;
  if (const OSStatus written = SaveJob(job, "the notes could not be written into the job"); written != noErr)
    status = written;
  if (status != noErr) TearDown();
  return status;
}

OSStatus TorvoJobNotesPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resources(mResMap);
  if (!titles || !values || !mNotes || !mNotes->IsValid()) return kPMInvalidPDEContext;
  // A line for each switched-on note with a name, until a title cannot be
  // made; the arrays even when empty.
  VEKJobNote* note = mNotes->FirstNote();
  // MakeSummary asks the lambda for one line at a time. note is captured by reference and moved
  // past each note it adds, so the next call resumes there. With A on, B off and C on, the calls
  // add A, then skip B and add C, then return End.
  return MakeSummary(
      [&](CFMutableStringRef title, CFMutableStringRef value) {
        for (; note; note = VEKJobNoteList::NextNote(note)) {
          PPDXJobNote* control = note->Control();
          const char* name = control ? control->UserName() : nullptr;
          if (!name || !*name || !control->GetNotesOnValue()) continue;
          CFOwned<CFStringRef> named(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
          if (!named.get()) return SummaryLine::End;
          CFStringAppend(title, named.get());
          CFOwned<CFStringRef> shown(summaryValue(*control));
          if (shown.get()) CFStringAppend(value, shown.get());
          note = VEKJobNoteList::NextNote(note);
          return SummaryLine::Add;
        }
        return SummaryLine::End;
      },
      titles, values, true);
}
