/*
 * Builds the colour pane by merging controls from a nib window into the dialog's parent pane,
 * stacking each part below the last. It then sets up the print-mode radios, the settings button,
 * the address panel and the expert colour dialog. Show installs Carbon event handlers, loads the
 * printer's address, and either uses an existing expert-colour list or starts a fetch through
 * SettingsChanged. The fetch's completion arrives as the got-data command, and UpdateExpertColorUI
 * then enables the settings button. One static EventHandler serves both the window and the
 * controls, and FirstSight keeps an event seen by several handlers from acting twice.
 */
#include "UI_Panel.h"

#include <new>

#include "ExpertColorFeatures.h"
#include "PigmoraData.h"
#include "PigmoraItemList.h"
#include "PigmoraProgressHandler.h"
#include "UI_ExpertColor.h"
#include "UI_PigmoraControls.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "threads/ProgressEvents.h"
#include "ui/BidiUI.h"
#include "ui/ControlUtils.h"
#include "ui/UI_IPAddressPanel.h"

namespace pigmora {

namespace {

// These are the events the window handler and each control handler ask for.
const EventTypeSpec kUIPanelEventList[] = {{kEventClassCommand, kEventCommandProcess},
                                           {kEventClassControl, kEventControlClick},
                                           {kEventClassControl, kEventControlHit}};

constexpr UInt32 kStandardCommand = FOUR_CHAR_CODE("StdR");
constexpr UInt32 kExpertCommand = FOUR_CHAR_CODE("ExpR");
constexpr UInt32 kGrayscaleCommand = FOUR_CHAR_CODE("GryR");
constexpr UInt32 kExpertColorCommand = FOUR_CHAR_CODE("EClr");
constexpr UInt32 kGotDataCommand = kCmdGotData.commandID;
constexpr UInt32 kAddressChangedCommand = kIPAddressChangedHICmd.commandID;
// These commands come from other components: fetch completion, the address panel, and its two-way
// checkbox.
constexpr UInt32 kTwoWaySwitchedCommand = kBidiCheckboxCmdHICmd.commandID;
// The commands of the pane's option controls.
constexpr UInt32 kPaneItemCommands[] = {FOUR_CHAR_CODE("CSep"), FOUR_CHAR_CODE("Brit"), FOUR_CHAR_CODE("Smth"),
                                        FOUR_CHAR_CODE("Subs"), FOUR_CHAR_CODE("Subt"), FOUR_CHAR_CODE("chk3"),
                                        FOUR_CHAR_CODE("chk4"), FOUR_CHAR_CODE("chk5"), FOUR_CHAR_CODE("chk6"),
                                        FOUR_CHAR_CODE("chk7")};
// Space between the parts of the pane, and the box's inset on the right.
constexpr SInt16 kGap = 10;
constexpr SInt16 kRightInset = 20;

// Returns null when there is no window or the lookup fails.
ControlRef FindControl(WindowRef window, const ControlID& id) {
  ControlRef control = nullptr;
  if (!window || GetControlByID(window, &id, &control) != noErr) return nullptr;
  return control;
}

bool IsPaneItemCommand(UInt32 command) {
  for (UInt32 c : kPaneItemCommands)
    if (c == command) return true;
  return false;
}

// Whether control lies inside container, at any depth.
bool IsInside(ControlRef control, ControlRef container) {
  // Walks up the super controls. A failed lookup, as at the root, ends the walk with false.
  for (ControlRef c = control; c;) {
    if (c == container) return true;
    ControlRef parent = nullptr;
    if (GetSuperControl(c, &parent) != noErr) return false;
    c = parent;
  }
  return false;
}

// Takes ownership of owned and releases the previous string. Either may be null.
void Replace(CFStringRef& field, CFStringRef owned) {
  if (field) CFRelease(field);
  field = owned;
}

}  // namespace

UI_Panel::UI_Panel(IBNibRef interfaceFile, ControlRef parentPane, PigmoraData* colourData)
    : mData(colourData), mParentPane(parentPane) {
  // Any missing input returns before BuildUI, so mValid is never set from mStatus.
  if (!interfaceFile || !parentPane || !colourData || !colourData->GetPrinterName()) return;
  mPrinterName = CString(colourData->GetPrinterName());
  mWindow = GetControlOwner(parentPane);
  if (mPrinterName.Empty() || !mWindow) return;
  BuildUI(interfaceFile);
  // The panel is valid only if every build step finished with noErr.
  mValid = mStatus == noErr;
}

UI_Panel::~UI_Panel() {
  // Handlers are removed first, so no callback reaches the members released below.
  if (mWindowHandler) RemoveEventHandler(mWindowHandler);
  for (EventHandlerRef handler : mControlHandlers) RemoveEventHandler(handler);
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mPaneControls.reset();
  mAddressPanel.reset();
  mExpertDialog.reset();
  // The arrows live in their place; they go before it.
  mProgressHandler.reset();
  // Controls embedded directly into the pane are disposed in the reverse of their embedding order.
  for (auto it = mEmbedded.rbegin(); it != mEmbedded.rend(); ++it) DisposeControl(*it);
  // These titles were taken into ownership through Replace.
  for (CFStringRef title : {mStandardTitle, mExpertTitle, mGrayscaleTitle, mPrintModeTitle})
    if (title) CFRelease(title);
  // Releases the retain FirstSight holds on the last event.
  if (mLastEvent) ReleaseEvent(mLastEvent);
}

ExpertColorFeatures* UI_Panel::Features() const { return mData ? mData->GetColorFeatures() : nullptr; }

bool UI_Panel::HasFinishedList() const {
  ExpertColorFeatures* features = Features();
  PigmoraItemList* list = features ? features->getExpertColorFeatures() : nullptr;
  // The dialog can be opened only once a list exists and reports itself valid.
  return list && list->isValid();
}

// ---- Building -----------------------------------------------------------------

void UI_Panel::BuildUI(IBNibRef interfaceFile) {
  // The running rectangle starts empty at the pane's top, as wide as the
  // pane and the box's inset, so that the parts stack from the top and the
  // pane grows only as far as they need.
  Rect bounds{};
  GetControlBounds(mParentPane, &bounds);
  bounds.bottom = bounds.top;
  bounds.right = SInt16(bounds.right + kRightInset);
  WindowRef paneWindow = nullptr;
  // Each following step runs only while mStatus is noErr, so mStatus holds the first failure.
  mStatus = CreateWindowFromNib(interfaceFile, CFStringMakeConstantString(kPaneWindowName), &paneWindow);
  if (mStatus == noErr && !paneWindow) mStatus = errUnknownControl;
  ExpertColorFeatures* features = Features();
  mPaneItems = features ? features->getPigmoraPaneFeatures() : nullptr;
  if (mStatus == noErr && !mPaneItems) mStatus = errUnknownControl;
  if (mStatus == noErr) {
    // Allocation uses nothrow, and a null result becomes memFullErr.
    mPaneControls.reset(new (std::nothrow) UI_PigmoraControls(mPaneItems));
    if (!mPaneControls) mStatus = memFullErr;
  }
  if (mStatus == noErr) MergeEmbedUI(paneWindow, mParentPane, bounds);
  if (mStatus == noErr) {
    // The address panel goes into mAddressPlace, which MergeEmbedUI computed below the pane's
    // options.
    mAddressPanel.reset(new (std::nothrow) UI_IPAddressPanel(mWindow, mParentPane, mAddressPlace, nullptr,
                                                             mPrinterName, false, true, true));
    if (!mAddressPanel || !mAddressPanel->isValid()) mStatus = errUnknownControl;
  }
  if (mStatus == noErr) {
    mExpertDialog.reset(new (std::nothrow) UI_ExpertColor(mWindow));
    if (!mExpertDialog || !mExpertDialog->isWindowValid()) mStatus = errUnknownControl;
  }
  // The widening placed the parts inside the pane's right edge; the pane
  // keeps the width the dialog gave it.
  bounds.right = SInt16(bounds.right - kRightInset);
  // The pane takes the grown bounds only if the print-mode setup succeeded. For example, with a
  // pane 300 wide, right was 320 during layout and is 300 again here.
  if (mStatus == noErr && SetupColorMode()) SetControlBounds(mParentPane, &bounds);
  // Not ready until a fetch's list is handed over.
  EnableExpertSettings(false);
  // The nib window is disposed on every path that created it.
  if (paneWindow) DisposeWindow(paneWindow);
}

OSStatus UI_Panel::Embed(ControlRef control, ControlRef container) {
  const OSStatus status = EmbedControl(control, container);
  // Only controls embedded directly into the pane are recorded, for disposal in the destructor.
  if (status == noErr && container == mParentPane) mEmbedded.push_back(control);
  return status;
}

// The colour-mode box keeps its own vertical position. Each later part starts kGap below the
// bottom of bounds, and bounds grows to hold it. For example, with bounds.bottom at 50 and an
// address place 60 high, the place spans 60 to 120.
bool UI_Panel::MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds) {
  Rect part{};
  if ((mColorModeBox = FindControl(window, kColorModeBox))) {
    GetControlBounds(mColorModeBox, &part);
    part.left = bounds.left;
    part.right = SInt16(bounds.right - kRightInset);
    SetControlBounds(mColorModeBox, &part);
    mStatus = Embed(mColorModeBox, parentPane);
    GrowToHold(bounds, part);
  }
  if (mStatus == noErr && mPaneControls->MergeEmbedUI(window, parentPane, bounds)) {
    // The pane controls' embedded controls are recorded for disposal as well.
    for (ControlRef control : mPaneControls->BoundControls()) mEmbedded.push_back(control);
  }
  // Only the address panel's place is recorded; the panel itself is built later in BuildUI.
  if (ControlRef place = FindControl(window, kIPAddressUser)) {
    GetControlBounds(place, &mAddressPlace);
    const SInt16 height = SInt16(mAddressPlace.bottom - mAddressPlace.top);
    mAddressPlace.top = SInt16(bounds.bottom + kGap);
    mAddressPlace.bottom = SInt16(mAddressPlace.top + height);
    mAddressPlace.left = bounds.left;
    mAddressPlace.right = SInt16(bounds.right - kRightInset);
    GrowToHold(bounds, mAddressPlace);
  }
  // The arrows are placed only while no earlier step has failed.
  if (ControlRef arrows = FindControl(window, kChasingArrowCtrlID); arrows && mStatus == noErr) {
    GetControlBounds(arrows, &part);
    const SInt16 height = SInt16(part.bottom - part.top);
    part.top = SInt16(bounds.bottom + kGap);
    part.bottom = SInt16(part.top + height);
    SetControlBounds(arrows, &part);
    mStatus = Embed(arrows, parentPane);
    GrowToHold(bounds, part);
  }
  return mStatus == noErr;
}

bool UI_Panel::SetupColorMode() {
  ControlRef first = nullptr;
  // The box must have at least one subcontrol, or setup stops with its error.
  mStatus = mColorModeBox ? GetIndexedSubControl(mColorModeBox, 1, &first) : OSStatus(errUnknownControl);
  if (mStatus != noErr) return false;
  Replace(mPrintModeTitle, PDEBundle::GetLocalizedCFString(CFSTR("Print Mode")));
  ControlUtils::SetControlTitle(mColorModeBox, mPrintModeTitle);
  // The same title string is kept here and handed to the data.
  mData->SetPrintModeTitle(mPrintModeTitle);
  mStatus = SetColorModeRadioButtonText();
  if (mStatus != noErr) return false;
  mSettingsButton = FindControl(mWindow, kExpertSettingsControl);
  mStatus = mSettingsButton ? EmbedControl(mSettingsButton, mColorModeBox) : OSStatus(errUnknownControl);
  if (mStatus != noErr) return false;
  CFOwned<CFStringRef> settings(PDEBundle::GetLocalizedCFString(CFSTR("Settings")));
  ControlUtils::SetControlTitle(mSettingsButton, settings.get());
  // The initial mode is set before the button is sized and placed.
  SetupColorModeValue();
  ControlUtils::SizeControl(mSettingsButton, mWindow, true);
  Rect box{}, button{};
  GetControlBounds(mColorModeBox, &box);
  GetControlBounds(mSettingsButton, &button);
  // The button keeps its width and is right-aligned kRightInset inside the box. For example, with
  // the box's right at 400 and a width of 80, it spans 300 to 380.
  const SInt16 width = SInt16(button.right - button.left);
  button.right = SInt16(box.right - kRightInset);
  button.left = SInt16(button.right - width);
  SetControlBounds(mSettingsButton, &button);
  return mStatus == noErr;
}

OSStatus UI_Panel::SetColorModeRadioButtonText() {
  // The entries hold references, so the loop writes the control and title straight into the
  // members.
  struct Radio {
    const ControlID& id;
    ControlRef& control;
    CFStringRef& title;
    CFStringRef key;
  } radios[] = {{kStandardRadioControl, mStandardRadio, mStandardTitle, CFSTR("Standard Color")},
                {kGrayscaleRadioControl, mGrayscaleRadio, mGrayscaleTitle, CFSTR("Grayscale")},
                {kExpertRadioControl, mExpertRadio, mExpertTitle, CFSTR("Expert Color")}};
  for (Radio& radio : radios) {
    radio.control = FindControl(mWindow, radio.id);
    const OSStatus status = radio.control ? EmbedControl(radio.control, mColorModeBox) : OSStatus(errUnknownControl);
    // The first missing or unembeddable radio stops the loop and returns its status.
    if (status != noErr) return status;
    Replace(radio.title, PDEBundle::GetLocalizedCFString(radio.key));
    ControlUtils::SetControlTitle(radio.control, radio.title);
  }
  return noErr;
}

void UI_Panel::SetupColorModeValue() {
  int32_t mode = PigmoraData::kNoColorMode;
  mData->GetColorModeValue(mode);
  // A negative mode means no numeric value, so the keyword decides. A matching grayscale or expert
  // keyword picks that mode, and anything else is standard.
  if (mode < 0) {
    char keyword[256] = {};
    mode = kStandardPrintMode;
    if (mData->GetColorModeValueKeyword(keyword, sizeof keyword) > 0) {
      if (mData->GrayscaleKeyword() == keyword)
        mode = kGrayscalePrintMode;
      else if (mData->ExpertKeyword() == keyword)
        mode = kExpertPrintMode;
    }
  }
  // The mode goes through the same path as a click, so the data and the radios are updated
  // together.
  SetColorModeButton(mode);
}

// ---- Print modes --------------------------------------------------------------------

OSStatus UI_Panel::HandleColorModeRadioButtonCommand(UInt32 command) {
  // Accepts either a command code or a radio control's ID, which ProcessControlHit passes for
  // radio hits.
  int mode = 0;
  if (command == kStandardCommand || command == UInt32(kStandardRadioControl.id))
    mode = kStandardPrintMode;
  else if (command == kExpertCommand || command == UInt32(kExpertRadioControl.id))
    mode = kExpertPrintMode;
  else if (command == kGrayscaleCommand || command == UInt32(kGrayscaleRadioControl.id))
    mode = kGrayscalePrintMode;
  if (!mode || !mData) return eventNotHandledErr;
  // Expert mode is stored in the data as the standard colour mode.
  mData->SetColorMode(mode == kGrayscalePrintMode ? PigmoraData::kGrayscaleColorMode
                                                  : PigmoraData::kStandardColorMode);
  SetColorModeRadioButtons(mode);
  // Leaving expert mode resets the expert settings to their defaults.
  if (mode != kExpertPrintMode && mExpertDialog) mExpertDialog->setExpertColorDefaults();
  CFStringRef title = mode == kStandardPrintMode ? mStandardTitle
                      : mode == kExpertPrintMode ? mExpertTitle
                                                 : mGrayscaleTitle;
  mData->SetColorModeValue(title, mode);
  // Even a handled change returns eventNotHandledErr, so the event goes on to later handlers.
  return eventNotHandledErr;
}

OSStatus UI_Panel::SetColorModeRadioButtons(int mode) {
  // Modes outside the standard-to-grayscale range are rejected, and the radios stay as they were.
  if (mode < kStandardPrintMode || mode > kGrayscalePrintMode) return eventNotHandledErr;
  if (mStandardRadio) SetControlValue(mStandardRadio, mode == kStandardPrintMode);
  if (mExpertRadio) SetControlValue(mExpertRadio, mode == kExpertPrintMode);
  if (mGrayscaleRadio) SetControlValue(mGrayscaleRadio, mode == kGrayscalePrintMode);
  return noErr;
}

// Unknown modes are ignored.
void UI_Panel::SetColorModeButton(int mode) {
  switch (mode) {
    case kStandardPrintMode:
      HandleColorModeRadioButtonCommand(kStandardCommand);
      break;
    case kExpertPrintMode:
      HandleColorModeRadioButtonCommand(kExpertCommand);
      break;
    case kGrayscalePrintMode:
      HandleColorModeRadioButtonCommand(kGrayscaleCommand);
      break;
    default:
      break;
  }
}

void UI_Panel::EnableExpertSettings(bool on) {
  if (mSettingsButton) on ? EnableControl(mSettingsButton) : DisableControl(mSettingsButton);
  // mReady decides whether EventHandler lets clicks through to locked controls.
  mReady = on;
}

// ---- Showing and hiding -----------------------------------------------------------

void UI_Panel::InstallHandler(ControlRef control) {
  EventHandlerRef handler = nullptr;
  // Each installed handler is kept so the destructor can remove it.
  if (control && InstallEventHandler(GetControlEventTarget(control), mHandlerProc,
                                     GetEventTypeCount(kUIPanelEventList), kUIPanelEventList, this,
                                     &handler) == noErr)
    mControlHandlers.push_back(handler);
}

void UI_Panel::Show() {
  // The UPP is made once. The window handler is installed again on every Show, because Hide
  // removes it.
  if (!mHandlerProc) mHandlerProc = NewEventHandlerUPP(EventHandler);
  if (mWindow && !mWindowHandler)
    InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, GetEventTypeCount(kUIPanelEventList),
                        kUIPanelEventList, this, &mWindowHandler);
  // Control handlers are installed only once for the panel's life, on the box and on each slot's
  // popup and checkbox.
  if (!mControlHandlersInstalled) {
    mControlHandlersInstalled = true;
    InstallHandler(mColorModeBox);
    for (int slot = 1; slot <= kPaneItemSlots; ++slot) {
      InstallHandler(FindControl(mWindow, {kPaneControlSignature, kFirstPanePopupID - 1 + slot}));
      InstallHandler(FindControl(mWindow, {kPaneControlSignature, kFirstPaneCheckBoxID - 1 + slot}));
    }
  }
  if (!mData) return;
  mData->ResetMeltrinPrinterList();
  bool twoWay = false;
  CFStringRef found = mData->GetMeltrinPrinterAddress(mData->GetPrinterName(), &twoWay);
  mAddress = found ? CString(found) : CString();
  if (mAddressPanel) {
    mAddressPanel->setIPAddress(mAddress);
    // The checkbox is only ever set on here; an address without two-way leaves its state alone.
    if (found && twoWay) mAddressPanel->setCheckBoxState(true);
  }
  InitializeExpertColorList();
}

void UI_Panel::Hide() {
  if (mWindowHandler) RemoveEventHandler(mWindowHandler);
  mWindowHandler = nullptr;
}

// ---- Fetches ------------------------------------------------------------------------

void UI_Panel::InitializeExpertColorList() {
  ExpertColorFeatures* features = Features();
  // An existing list is used as it is; otherwise a fetch starts.
  if (features && features->getExpertColorFeatures())
    UpdateExpertColorUI();
  else
    SettingsChanged();
}

void UI_Panel::SettingsChanged() {
  // The settings stay disabled until a fetch's list arrives.
  EnableExpertSettings(false);
  if (!mData) return;
  if (!mProgressHandler) {
    // The progress handler is created and registered with the data only once.
    mProgressHandler.reset(new (std::nothrow) PigmoraProgressHandler(mWindow, nullptr));
    if (mProgressHandler) mData->AddProgressHandler(mProgressHandler.get(), true);
  }
  if (mExpertDialog) mExpertDialog->resetExpertColorItemsList();
  const bool twoWay = mAddressPanel && mAddressPanel->isTwoWayOn();
  // The fetch uses the address panel's current two-way state and address.
  mData->UpdateSettings(nullptr, twoWay, mAddressPanel ? mAddressPanel->address() : nullptr, true);
}

bool UI_Panel::UpdateExpertColorUI() {
  ExpertColorFeatures* features = Features();
  if (!features) return false;
  const uint32_t code = features->getPigmoraErr();
  // With no error, the settings are enabled only if the list is finished and the dialog accepts
  // it, yet true is returned either way.
  if (code == 0) {
    if (HasFinishedList() && mExpertDialog && mExpertDialog->setExpertColorFeatures(features) == 0)
      EnableExpertSettings(true);
    return true;
  }
  // On an error, the dialog reports the code and the two-way checkbox is cleared.
  if (mExpertDialog) mExpertDialog->handlePigmoraError(code);
  if (mAddressPanel) mAddressPanel->setCheckBoxState(false);
  return false;
}

// ---- Events ------------------------------------------------------------------------

bool UI_Panel::FirstSight(EventRef event) {
  // The same event reaches both the window handler and the control handlers, and only the first
  // sight counts. A null event always counts as new. The event is retained, so the stored pointer
  // stays tied to this event.
  if (!event) return true;
  if (event == mLastEvent) return false;
  RetainEvent(event);
  if (mLastEvent) ReleaseEvent(mLastEvent);
  mLastEvent = event;
  return true;
}

bool UI_Panel::IsLockedControl(ControlRef control) const {
  if (!control || !IsInside(control, mParentPane)) return false;
  // A control is locked only if it is inside the pane and outside the address panel's user pane,
  // so the address stays editable while the pane is not ready.
  return !(mAddressPanel && mAddressPanel->userPane() && IsInside(control, mAddressPanel->userPane()));
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef call, EventRef event, void* data) {
  auto* panel = static_cast<UI_Panel*>(data);
  if (!panel) return eventNotHandledErr;
  // The address panel sees every event first, and any result it gives other than
  // eventNotHandledErr ends handling.
  OSStatus result = panel->ProcessIPAddressEvent(call, event);
  if (result != eventNotHandledErr) return result;
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) ==
            noErr &&
        panel->FirstSight(event))
      result = panel->ProcessCommandEvent(command, event);
  } else if (eventClass == kEventClassControl && (kind == kEventControlHit || kind == kEventControlClick)) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    if (kind == kEventControlHit) {
      if (panel->FirstSight(event)) panel->ProcessControlHit(control);
    } else if (!panel->mReady && panel->IsLockedControl(control)) {
      // Beep once however many of the handlers see the click.
      if (panel->FirstSight(event)) SysBeep(1);
      // Every handler that sees the locked click swallows it, but only the first one beeps.
      result = noErr;
    } else if (panel->mPaneControls) {
      // Other clicks go to the pane controls at each handler that sees them.
      panel->mPaneControls->HandlePigmoraControl(control);
    }
  }
  // mStatus holds the result of the latest event.
  panel->mStatus = result;
  return result;
}

OSStatus UI_Panel::ProcessIPAddressEvent(EventHandlerCallRef call, EventRef event) {
  return mAddressPanel ? mAddressPanel->HandleIPAddressPanelEvent(call, event) : OSStatus(eventNotHandledErr);
}

OSStatus UI_Panel::ProcessCommandEvent(const HICommand& command, EventRef event) {
  const UInt32 code = command.commandID;
  if (code == kStandardCommand || code == kExpertCommand || code == kGrayscaleCommand)
    return HandleColorModeRadioButtonCommand(code);
  if (code == kExpertColorCommand) {
    // The dialog opens only with a finished list, and opening it selects expert mode. Otherwise
    // the click only beeps.
    if (HasFinishedList() && mExpertDialog) {
      mExpertDialog->show();
      SetColorModeButton(kExpertPrintMode);
    } else {
      SysBeep(1);
    }
    return noErr;
  }
  if (IsPaneItemCommand(code)) {
    if (mPaneControls) mPaneControls->ProcessPigmoraCommand();
    return noErr;
  }
  if (code == kTwoWaySwitchedCommand) {
    // A change to two-way or to the address starts a new fetch before the data is updated.
    SettingsChanged();
    if (mData && mAddressPanel) mData->SetIPAddressEnabled(mAddressPanel->isTwoWayOn());
  } else if (code == kAddressChangedCommand) {
    SettingsChanged();
    // The new address is stored only when the panel reports a change.
    if (mData && mAddressPanel && mAddressPanel->IPAddressHasChanged(nullptr)) {
      mAddress = CString(mAddressPanel->address());
      mData->SetMeltrinPrinterAddress(nullptr, &mAddress, mAddressPanel->isTwoWayOn());
    }
  } else if (code == kGotDataCommand) {
    ExpertColorFeatures* features = Features();
    // A stopped or replaced fetch's completion is not this pane's concern.
    if (event && features && features->isCurrentEvent(event)) UpdateExpertColorUI();
  }
  // The listed commands return eventNotHandledErr, so later handlers still see them.
  return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control) {
  // A control with a command is served by its command, which follows.
  UInt32 command = 0;
  // Controls without an ID are ignored, too.
  if (!control || (GetControlCommandID(control, &command) == noErr && command != 0)) return eventNotHandledErr;
  ControlID id{};
  if (GetControlID(control, &id) != noErr) return eventNotHandledErr;
  // The radio's ID number is passed as the command, which HandleColorModeRadioButtonCommand
  // accepts.
  if (id.signature == kStandardRadioControl.signature) return HandleColorModeRadioButtonCommand(UInt32(id.id));
  if (id.signature == kExpertSettingsControl.signature && id.id == kExpertSettingsControl.id)
    return ProcessCommandEvent({kHICommandFromControl, kExpertColorCommand, {nullptr, 0}}, nullptr);
  if (id.signature == kPaneControlSignature && id.id >= 107) {
    if (mPaneControls) mPaneControls->ProcessPigmoraCommand();
    return noErr;
  }
  // The signature itself serves as the command code.
  if (id.signature == kTwoWaySwitchedCommand || id.signature == kAddressChangedCommand)
    return ProcessCommandEvent({kHICommandFromControl, id.signature, {nullptr, 0}}, nullptr);
  return eventNotHandledErr;
}

}  // namespace pigmora
