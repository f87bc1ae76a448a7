/*
 * Runs the printer-status pane's dialog steps over three members built in a fixed order: the PPD
 * option model, the pane data made from it, and the panel made over the data. Initialize gives the
 * pane only to a printer that CheckPrinter reports as listed, gets or parses the model through
 * SetupPPD, then builds the data and the panel, and tears everything down when any step fails.
 * Sync either rebuilds all three or commits the panel and writes the data and the model into the
 * job ticket. GetSummaryText pulls the data's lines one at a time.
 */
#include "ProjectPDE.h"

#include <new>

#include "PDEData.h"
#include "UI_Panel.h"
#include "platform/cfowned.h"
#include "ppd/LocatePPD.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace statora {

namespace {

// Room for all the pane shows: the status area's eight tray rows and the 20
// pixels the address panel adds below the panel (the window "PDEMain" of
// the interface file), so that nothing of it covers the dialog's buttons.
constexpr UInt32 kPaneWidth = 525;
constexpr UInt32 kPaneHeight = 260;

}  // namespace

ProjectPDE::ProjectPDE()
    : PDEPaneBase(Traits{"Statora", CFSTR("PDE Panel Title"), kPaneWidth, kPaneHeight, /*interfaceFile=*/true}) {}

// TearDown keeps the panel, data, model order on destruction as well.
ProjectPDE::~ProjectPDE() { TearDown(); }

// The panel goes first because it holds a raw pointer to the data and clears the data's display
// field in its destructor; the data goes before the model it was made from. Nulling mModel lets
// the next SetupPPD parse again.
void ProjectPDE::TearDown() {
  mPanel.reset();
  mData.reset();
  if (mModel) mModel->Release();
  mModel = nullptr;
}

// When a model is already held, kept is true and nothing is parsed; without a bundle identifier,
// memFullErr is recorded in mLastError and the result is false.
bool ProjectPDE::SetupPPD(VEKJobTicket*, bool& kept) {
  kept = mModel != nullptr;
  if (kept) return true;
  if (!mBundle.Identifier()) {
    mLastError = memFullErr;
    return false;
  }
  mModel = ::SetupPPD(mSession, mBundle.Identifier());
  // A parsed model that does not name a valid printer and PPD is released, so false always means
  // no reference is held.
  if (mModel && !(mModel->IsValidPrinterName() && mModel->IsValidPPD())) {
    mModel->Release();
    mModel = nullptr;
  }
  return mModel != nullptr;
}

OSStatus ProjectPDE::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane, PMPrintSession session) {
  SaveRestoreResFile resources(mResMap);
  PrinterInfoTicket printerInfo(session);
  // A failed BeginInitialize returns 1 before anything is torn down.
  if (!BeginInitialize(session, printerInfo, flags, ref, parentPane)) return 1;
  // A pane initialised again builds its data and panel anew; it keeps its
  // model.
  mPanel.reset();
  mData.reset();

  bool ready = false;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  CFURLRef url = nullptr;
  // Both the data-file key and a printer reported as Listed are needed; otherwise ready stays
  // false and the pane is torn down below.
  if (key.get() && CheckPrinter(session, printerInfo, url) == Printer::Listed) {
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    bool kept = false;
    if (SetupPPD(&job, kept)) {
      // With nothrow new a failed allocation leaves null; the panel is built only over data that
      // reports IsValid.
      mData.reset(new (std::nothrow) PDEData(session, mModel));
      if (mData && mData->IsValid()) mPanel.reset(new (std::nothrow) UI_Panel(mNib, parentPane, mData.get()));
      if (mPanel) {
        // The job ticket is saved under the bundle identifier only once the panel exists.
        job.Save(mBundle.Identifier());
        ready = true;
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
  // An invalid job ticket gives 1, and then the model is released at the end.
  OSStatus result = job.IsValid() ? OSStatus(noErr) : OSStatus(1);
  OSStatus kept = noErr;

  if (result == noErr && reinitialize) {
    mSession = session;
    // The teardown empties mModel, so SetupPPD parses a fresh model rather than keeping the old
    // one.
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
    // A rebuilt panel is shown at once only when the parent control is visible.
    if (result == noErr && mParent && IsControlVisible(mParent)) mPanel->Show();
  } else if (result == noErr) {
    // Without a model there is nothing to store, and the result is noErr.
    if (!mModel) return noErr;
    if (mPanel) mPanel->CommitUserChanges();
    if (mData) mData->OutPostscriptData(&job);
    // SaveModel's status is what the call returns when nothing else failed.
    kept = SaveModel(job, mModel, "the pane's settings could not be kept in the print settings");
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
  // Null output pointers are rejected before either output is written.
  if (!titles || !values) return kPMInvalidPDEContext;
  *titles = nullptr;
  *values = nullptr;
  SaveRestoreResFile resources(mResMap);
  // Lines the data marks invalid are left out; the last line counts too.
  bool more = mData != nullptr;
  return MakeSummary(
      [&](CFMutableStringRef title, CFMutableStringRef value) {
        if (!more) return SummaryLine::End;
        bool valid = false;
        more = mData->GetSummaryLine(title, value, valid);
        return valid ? SummaryLine::Add : SummaryLine::Skip;
      },
      titles, values, false);
}

void ProjectPDE::ShowPanel(bool shown) { ShowOrHide(mPanel.get(), shown); }

}  // namespace statora
