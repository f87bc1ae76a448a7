#include "PigmoraPDE.h"

#include <new>

#include "PigmoraData.h"
#include "UI_Panel.h"
#include "platform/cfowned.h"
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

PigmoraPDE::PigmoraPDE()
    : PDEPaneBase(Traits{"Pigmora", CFSTR("PDE Panel Title"), kPaneWidth, kPaneHeight, /*interfaceFile=*/true}) {}

// The data goes first: it stops the fetch that reads the model and reports
// to the panel.
PigmoraPDE::~PigmoraPDE() { TearDown(); }

void PigmoraPDE::TearDown() {
  delete mData;
  mData = nullptr;
  delete mPanel;
  mPanel = nullptr;
  if (mModel) mModel->Release();
  mModel = nullptr;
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
  SaveRestoreResFile resources(mResMap);
  PrinterInfoTicket printerInfo(session);
  // A pane initialised again starts over, from the bounds its pane had.
  const bool rebuilt = mPanel && parentPane == mParent;
  if (!BeginInitialize(session, printerInfo, flags, ref, parentPane)) return 1;
  TearDown();
  if (rebuilt) SetControlBounds(parentPane, &gOrigRect);
  if (parentPane) GetControlBounds(parentPane, &gOrigRect);

  bool ready = false;
  CFOwned<CFStringRef> key(CreatePostscriptDataFileKey());
  CFURLRef url = nullptr;
  const Printer printer = key.get() ? CheckPrinter(session, printerInfo, url) : Printer::Unusable;
  if (printer != Printer::Unusable) {
    CFStringRef id = mBundle.Identifier();
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, key.get());
    if (printer == Printer::NotListed) {
      job.Invalidate(id);
    } else if (SetupPPD(job) && BuildDataAndPanel(job)) {
      job.Save(id);
      ready = true;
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
    if (result == noErr) kept = SaveModel(job, mModel, "the colour settings could not be kept in the print settings");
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
  const OSStatus written = SaveJob(job, "the colour settings could not be written into the job");
  return written != noErr ? written : kept;
}

OSStatus PigmoraPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resources(mResMap);
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  if (!mData) return noErr;
  if (!titles || !values) return kPMInvalidPDEContext;
  // Every line until the first the data does not have.
  return MakeSummary(
      [&](CFMutableStringRef title, CFMutableStringRef value) {
        bool enabled = true;
        return mData->GetSummaryLine(title, value, enabled) ? SummaryLine::Add : SummaryLine::End;
      },
      titles, values, false);
}

void PigmoraPDE::ShowPanel(bool shown) { ShowOrHide(mPanel, shown); }

}  // namespace pigmora
