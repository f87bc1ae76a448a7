/*
 * Builds the status pane from the interface window's controls and drives its status queries. The
 * constructor moves the controls into the dialog's pane, hooks the status area's draw procedure to
 * this panel and creates the display, which it registers in the pane data. Show installs one
 * handler on the window and one on the refresh button, then either starts a query or posts the
 * configure command. Each query stops the previous one, clears the display, tags the progress
 * handler with the new access's generation and runs a PrinterInfoThread. Only the current query's
 * completion command redraws. The destructor stops the query before anything the worker reaches is
 * destroyed.
 */
#include "UI_Panel.h"

#include <new>

#include "PDEData.h"
#include "PrinterInfoProgressHandler.h"
#include "PrinterInfoThread.h"
#include "UI_PrinterInfo.h"
#include "threads/CustomCarbonEvent.h"
#include "threads/ProgressEvents.h"
#include "ui/UI_IPAddressPanel.h"

namespace statora {

namespace {

// These three event kinds are installed on both the window and the refresh button, which is why
// one command can arrive twice.
const EventTypeSpec kUIPanelEventList[] = {{kEventClassCommand, kEventCommandProcess},
                                           {kEventClassControl, kEventControlClick},
                                           {kEventClassControl, kEventControlHit}};

// Plain command IDs taken from the shared HICommand constants so that the switch can use them as
// case labels.
constexpr UInt32 kGotDataCommand = kCmdGotData.commandID;
constexpr UInt32 kAddressChangedCommand = kIPAddressChangedHICmd.commandID;
constexpr UInt32 kTwoWaySwitchedCommand = kBidiCheckboxCmdHICmd.commandID;
constexpr UInt32 kConfigureCommand = kConfigBtnCmdHICmd.commandID;
// With the address panel, the pane keeps this much room below the
// interface: 525 x 260 in all, the size the pane declares.
constexpr SInt16 kBelowInterface = 20;

// A control missing from the window gives null rather than an error.
ControlRef FindControl(WindowRef window, const ControlID& id) {
  ControlRef control = nullptr;
  if (GetControlByID(window, &id, &control) != noErr) return nullptr;
  return control;
}

}  // namespace

UI_Panel::UI_Panel(IBNibRef interfaceFile, ControlRef parentPane, PDEData* pdeData)
    : mData(pdeData), mParentPane(parentPane) {
  mWindow = parentPane ? GetControlOwner(parentPane) : nullptr;
  mPrinterName = pdeData ? pdeData->GetPrinterName() : nullptr;
  mPrinterNameText.reset(new (std::nothrow) CString(mPrinterName));
  // Without a printer name or an owning window the panel stays empty, with no interface and no
  // display, and Show then starts nothing.
  if (!mPrinterNameText || mPrinterNameText->Empty() || !mWindow) return;
  BuildUI(interfaceFile);
  if (mStatusArea) {
    mDrawProc = NewControlUserPaneDrawUPP(DrawPaneProc);
    // DrawPaneProc finds the panel through this control reference; the destructor clears it before
    // disposing of the area.
    SetControlReference(mStatusArea, this);
    SetControlData(mStatusArea, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof mDrawProc, &mDrawProc);
  }
  mDisplay.reset(new (std::nothrow) UI_PrinterInfo(mWindow, pdeData->hideToner, pdeData->binPaperLevel));
  // The data keeps a pointer to this display, and the destructor clears it only while it still
  // points here.
  pdeData->display = mDisplay.get();
}

UI_Panel::~UI_Panel() {
  // The query is stopped first so that the worker no longer reaches the display or the progress
  // handler destroyed below.
  mQuery.Stop();
  RemoveHandlers();
  if (mStatusArea) {
    SetControlReference(mStatusArea, nullptr);
    DisposeControl(mStatusArea);
  }
  if (mDrawProc) DisposeControlUserPaneDrawUPP(mDrawProc);
  if (mData && mData->display == mDisplay.get()) mData->display = nullptr;
  mDisplay.reset();
  mAddressPanel.reset();
  mPrinterNameText.reset();
  mProgressHandler.reset();
  // The place of the chasing arrows was moved into the pane with the
  // interface; a rebuilt panel brings its own.
  if (mArrowsPlace) DisposeControl(mArrowsPlace);
  if (mLastCommand) ReleaseEvent(mLastCommand);
}

// ---- Building -----------------------------------------------------------------

void UI_Panel::BuildUI(IBNibRef interfaceFile) {
  Rect bounds{};
  // bounds starts as the pane's current rectangle and is only ever widened by unions, so the pane
  // can grow but never shrink.
  GetControlBounds(mParentPane, &bounds);
  WindowRef paneWindow = nullptr;
  // The controls are taken out of a temporary window made from the interface file; that window is
  // disposed once its controls have been embedded in the pane.
  mLastStatus = CreateWindowFromNib(interfaceFile, CFStringMakeConstantString(kPaneWindowName), &paneWindow);
  bool merged = false;
  if (mLastStatus == noErr && paneWindow) merged = MergeEmbedUI(paneWindow, mParentPane, bounds);
  if (merged) {
    mAddressPanel.reset(new (std::nothrow) UI_IPAddressPanel(
        mWindow, mParentPane, mAddressPlace, mAddressText.Empty() ? nullptr : static_cast<const char*>(mAddressText),
        *mPrinterNameText, false, true, false, UI_IPAddressPanel::kByControlHits,
        UI_IPAddressPanel::kAddressWidest));
    if (mAddressPanel) {
      // The room goes below the interface, not below the pane: a pane built
      // again starts from the size the last build gave it, and would grow
      // at every rebuild.
      Rect interface = mAddressPlace;
      Rect part{};
      UnionRect(&interface, GetControlBounds(mStatusArea, &part), &interface);
      if (mArrowsPlace) UnionRect(&interface, GetControlBounds(mArrowsPlace, &part), &interface);
      // Example: the address place ends at 40 and the status area at 220, so the interface ends at
      // 220 + 20 = 240, and the pane's bottom becomes at least 240.
      interface.bottom = SInt16(interface.bottom + kBelowInterface);
      UnionRect(&bounds, &interface, &bounds);
      SetControlBounds(mParentPane, &bounds);
    }
  }
  if (paneWindow) DisposeWindow(paneWindow);
  // mLastStatus may have been set by the window's creation or by MergeEmbedUI.
  mInterfaceBuilt = mLastStatus == noErr;
}

bool UI_Panel::MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds) {
  Rect part{};
  // The address placeholder only lends its rectangle; it is never embedded.
  if (ControlRef place = FindControl(window, kIPAddressUser)) {
    GetControlBounds(place, &mAddressPlace);
    UnionRect(&bounds, &mAddressPlace, &bounds);
  }
  mStatusArea = FindControl(window, kStatusAreaID);
  // Without the status area nothing is embedded and the merge fails with errUnknownControl.
  mLastStatus = mStatusArea ? EmbedControl(mStatusArea, parentPane) : OSStatus(errUnknownControl);
  if (mLastStatus != noErr) {
    mStatusArea = nullptr;
    return false;
  }
  UnionRect(&bounds, GetControlBounds(mStatusArea, &part), &bounds);
  // The chasing arrows are optional, but a failed embed of them still makes the merge report
  // failure.
  if (ControlRef arrows = FindControl(window, kChasingArrowCtrlID)) {
    mLastStatus = EmbedControl(arrows, parentPane);
    if (mLastStatus == noErr) {
      mArrowsPlace = arrows;
      UnionRect(&bounds, GetControlBounds(arrows, &part), &bounds);
    }
  }
  return mLastStatus == noErr;
}

// ---- Showing and hiding -----------------------------------------------------------

void UI_Panel::Show() {
  // The UPP and each handler are created only once, so repeated Show calls do not stack handlers;
  // Hide disposes of them, and the next Show makes them anew.
  if (!mHandlerProc) mHandlerProc = NewEventHandlerUPP(EventHandler);
  if (mWindow && !mWindowHandler)
    InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, GetEventTypeCount(kUIPanelEventList),
                        kUIPanelEventList, this, &mWindowHandler);
  ControlRef refresh = mWindow ? FindControl(mWindow, kRefreshButtonID) : nullptr;
  if (refresh && !mRefreshHandler)
    InstallEventHandler(GetControlEventTarget(refresh), mHandlerProc, GetEventTypeCount(kUIPanelEventList),
                        kUIPanelEventList, this, &mRefreshHandler);
  if (mStatusArea) SetControlVisibility(mStatusArea, true, true);
  if (mData) mData->ResetMeltrinPrinterList();
  if (!mDisplay) return;
  // Only the first Show initialises here; each query's UpdatePrinterInfoUI initialises again.
  if (!mDisplay->IsInitialized()) mDisplay->Initialize();
  if (mData) {
    // An address stored in the preferences list replaces the display's own.
    if (CFStringRef address = mData->GetMeltrinPrinterAddress(mPrinterName))
      mDisplay->SetServerAddress(CString(address));
  }
  const std::string address = mDisplay->GetServerAddress();
  if (address.empty()) {
    // With no address the configure command goes to the window, where the handler installed above
    // opens the two-way dialog, and no query starts.
    CustomCarbonEvent configure(kConfigBtnCmdHICmd, mWindow, kEventClassCommand, kEventCommandProcess);
    configure.send(nullptr, kProgressEventPriority);
    return;
  }
  if (mAddressPanel) mAddressPanel->setIPAddress(address.c_str());
  UpdatePrinterInfoUI();
}

void UI_Panel::Hide() {
  if (mStatusArea) SetControlVisibility(mStatusArea, false, true);
  RemoveHandlers();
}

void UI_Panel::RemoveHandlers() {
  if (mWindowHandler) RemoveEventHandler(mWindowHandler);
  if (mRefreshHandler) RemoveEventHandler(mRefreshHandler);
  mWindowHandler = mRefreshHandler = nullptr;
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mHandlerProc = nullptr;
}

// ---- Queries ------------------------------------------------------------------------

void UI_Panel::UpdatePrinterInfoUI() {
  if (!mDisplay) return;
  // The query that runs goes first, so that nothing of it lands in the
  // display cleared for the new one.
  mQuery.Stop();
  mDisplay->Initialize();
  // The progress handler is created once and reused by every query; if it cannot be made, no query
  // starts.
  if (!mProgressHandler) {
    mProgressHandler.reset(new (std::nothrow) PrinterInfoProgressHandler(mWindow, this, &mQuery));
    if (!mProgressHandler) return;
    mDisplay->SetProgressHandler(mProgressHandler.get());
  }
  // The new access's generation tags the progress handler, so the completion of an earlier query
  // is not taken as this one's.
  std::shared_ptr<QueryAccess> access = mQuery.Begin();
  mProgressHandler->reset();
  mProgressHandler->setGeneration(access->Generation());
  // The refresh button stays disabled until the current query's completion command enables it
  // again.
  mDisplay->EnableRefreshButton(false);
  const std::string address = mDisplay->GetServerAddress();
  mQuery.Run(std::unique_ptr<VEKThread>(
      new (std::nothrow) PrinterInfoThread(mDisplay.get(), mProgressHandler.get(), access, address.c_str())));
}

void UI_Panel::StopQuery() {
  mQuery.Stop();
  // The progress handler's generation drops to 0 and the display is cleared, so no earlier results
  // remain.
  if (mProgressHandler) mProgressHandler->setGeneration(0);
  if (mDisplay) mDisplay->Initialize();
}

// ---- Events ------------------------------------------------------------------------

OSStatus UI_Panel::EventHandler(EventHandlerCallRef callRef, EventRef event, void* data) {
  auto* panel = static_cast<UI_Panel*>(data);
  if (!panel) return eventNotHandledErr;
  // The address panel sees each event first; only events it leaves unhandled that are
  // command-process events reach the command switch.
  OSStatus result = panel->ProcessIPAddressEvent(callRef, event);
  if (result == eventNotHandledErr && GetEventClass(event) == kEventClassCommand &&
      GetEventKind(event) == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) ==
        noErr)
      result = panel->ProcessCommandEvent(command, event);
  }
  panel->mLastStatus = result;
  return result;
}

OSStatus UI_Panel::ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event) {
  return mAddressPanel ? mAddressPanel->HandleIPAddressPanelEvent(callRef, event) : OSStatus(eventNotHandledErr);
}

OSStatus UI_Panel::ProcessCommandEvent(const HICommand& command, EventRef event) {
  // The handler sits on the refresh button and on the window: a command
  // that went up from the button reaches it twice.
  if (event && event == mLastCommand) return eventNotHandledErr;
  // The event is retained so that the pointer comparison above stays valid until the next command;
  // a null event is never recognised as a duplicate.
  if (event) {
    RetainEvent(event);
    if (mLastCommand) ReleaseEvent(mLastCommand);
    mLastCommand = event;
  }
  switch (command.commandID) {
    case kGotDataCommand:
      // The completion of a stopped or replaced query is ignored, leaving the display and the
      // refresh button as they are.
      if (mDisplay && mQuery.IsCurrentEvent(event)) {
        mDisplay->UpdateUI();
        mDisplay->EnableRefreshButton(true);
      }
      break;
    case kRefreshCommand:
      UpdatePrinterInfoUI();
      break;
    case kTwoWaySwitchedCommand:
      if (mAddressPanel && mAddressPanel->isTwoWayOn())
        UpdatePrinterInfoUI();
      else
        StopQuery();
      break;
    case kAddressChangedCommand: {
      if (!mAddressPanel) break;
      mAddressPanel->IPAddressHasChanged(nullptr);
      const char* address = mAddressPanel->address();
      // The display takes the address before the query starts, because the query reads it from the
      // display; it is then stored in the preferences list.
      if (mDisplay) mDisplay->SetServerAddress(address ? address : "");
      UpdatePrinterInfoUI();
      if (mData) mData->SetMeltrinPrinterAddress(nullptr, address ? address : "");
      break;
    }
    case kConfigureCommand:
      if (mAddressPanel) mAddressPanel->ShowTwoWayCommuncationsDialog();
      break;
    default:
      break;
  }
  return eventNotHandledErr;
}

void UI_Panel::DrawPaneProc(ControlRef control, ControlPartCode) {
  // The reference is null once the destructor has cleared it, and then nothing is drawn.
  auto* panel = static_cast<UI_Panel*>(GetControlReference(control));
  if (panel && panel->mDisplay) panel->mDisplay->UpdateUI();
}

}  // namespace statora
