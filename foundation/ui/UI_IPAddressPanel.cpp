/*
 * Builds a panel for two-way printer communication inside one user pane: a switch row (check box
 * or static text, then a separator) and an address row (caption, address text, configure button).
 * Events arrive as commands or as control hits depending on the event mode; the configure button
 * runs a UI_TwoWayCommDialog modally, and turning the switch on with no address runs it too.
 * Changes collect as bits in mChanged, which IPAddressHasChanged reports and clears, and commands
 * are posted to the window only once the panel is valid.
 */
#include "ui/UI_IPAddressPanel.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "platform/cfowned.h"
#include "threads/CustomCarbonEvent.h"
#include "ui/ControlUtils.h"
#include "ui/UI_TwoWayCommDialog.h"

namespace {

// These minimums apply after the 2-pixel inset, so the given bounds must be at least 254 by 54.
constexpr int kMinimumWidth = 250;
constexpr int kMinimumHeight = 50;
constexpr int kRowHeight = 20;
constexpr int kSecondRowOffset = 25;
constexpr int kCaptionHeight = 40;
constexpr int kButtonWidth = 140;
constexpr int kGap = 5;

constexpr UInt32 kConfigureCommand = FOUR_CHAR_CODE("conf");
constexpr UInt32 kSwitchCommand = FOUR_CHAR_CODE("bidi");
// The printer-status pane's ControlIDs of the button and the check box.
constexpr ControlID kConfigureControlID = {kConfigureCommand, 10};
constexpr ControlID kSwitchControlID = {kSwitchCommand, 10};

bool sameID(const ControlID& a, const ControlID& b) { return a.signature == b.signature && a.id == b.id; }

// Embeds the control just made into the pane; one that could not be made
// is cleared and fails.
bool adopt(OSStatus created, ControlRef& control, ControlRef pane) {
  if (created != noErr || !control) {
    control = nullptr;
    return false;
  }
  EmbedControl(control, pane);
  return true;
}

}  // namespace

UI_IPAddressPanel::UI_IPAddressPanel(WindowRef window, ControlRef container, Rect bounds, const char* address,
                                     const char* printerName, bool twoWayOn, bool visible, bool checkBoxMode,
                                     EventMode mode, AddressRow row)
    : mBounds(bounds), mWindow(window), mCheckBoxMode(checkBoxMode), mMode(mode), mRow(row) {
  const bool hasAddress = address && *address;
  mTwoWayOn = twoWayOn && hasAddress;
  InsetRect(&mBounds, 2, 2);
  // On failure the constructor returns before mValid is set, and the controls made so far remain
  // for the destructor.
  if (!initialize(container)) return;
  // Without an address two-way is forced off again, since a static-text switch and the handleBiDi
  // call in initialize set it on.
  if (hasAddress)
    setIPAddress(address);
  else
    mTwoWayOn = false;
  if (printerName && *printerName) setPrinterName(printerName);
  if (visible)
    show();
  else
    hide();
  mValid = true;
}

UI_IPAddressPanel::~UI_IPAddressPanel() {
  mDialog.reset();
  // Each on its own: one that could not be embedded is not in the pane.
  for (ControlRef control : {mAddressText, mSwitch, mAddressCaption, mSeparator, mConfigButton, mUserPane})
    if (control) DisposeControl(control);
}

bool UI_IPAddressPanel::initialize(ControlRef container) {
  if (mBounds.right - mBounds.left < kMinimumWidth || mBounds.bottom - mBounds.top < kMinimumHeight) return false;
  if (CreateUserPaneControl(mWindow, &mBounds, kControlSupportsEmbedding, &mUserPane) != noErr) {
    mUserPane = nullptr;
    return false;
  }
  if (container) EmbedControl(mUserPane, container);
  // The pane starts hidden without drawing; the constructor shows or hides it at the end.
  SetControlVisibility(mUserPane, false, false);
  // Row 1 is 20 high at the top and row 2 starts 25 below the top: for top 10 the rows span 10–30
  // and 35–55.
  const Rect row1 = {mBounds.top, mBounds.left, SInt16(mBounds.top + kRowHeight), mBounds.right};
  const Rect row2 = {SInt16(mBounds.top + kSecondRowOffset), mBounds.left,
                     SInt16(mBounds.top + kSecondRowOffset + kRowHeight), mBounds.right};
  if (!buildSwitchRow(row1) || !buildAddressRow(row2)) return false;
  // Brings mTwoWayOn and the address controls' enabled state into line with the switch, marking
  // the mode as changed when two-way ends up on.
  handleBiDi();  // not valid yet: opens no dialog, posts nothing
  return true;
}

bool UI_IPAddressPanel::buildSwitchRow(const Rect& row) {
  CFOwned<CFStringRef> title(CopyBidiString(kUseBidiComm));
  Rect bounds = row;
  // The switch starts in the left half of row 1; SizeControl then fits it to its title, keeping
  // its left edge.
  bounds.right = SInt16(row.left + (row.right - row.left) / 2);
  OSStatus status;
  if (mCheckBoxMode) {
    status = CreateCheckBoxControl(mWindow, &bounds, title, mTwoWayOn ? 1 : 0, true, &mSwitch);
    if (status == noErr) {
      SetControlCommandID(mSwitch, kSwitchCommand);
      if (mMode == kByControlHits) SetControlID(mSwitch, &kSwitchControlID);
    }
  } else {
    status = CreateStaticTextControl(mWindow, &bounds, title, nullptr, &mSwitch);
    // A static-text switch cannot be turned off, so this mode is always two-way.
    mTwoWayOn = true;
  }
  if (!adopt(status, mSwitch, mUserPane)) return false;
  ControlUtils::SizeControl(mSwitch, mWindow, true);
  Rect sized;
  GetControlBounds(mSwitch, &sized);
  const SInt16 middle = SInt16(row.top + kRowHeight / 2);
  // A 2-pixel line centred on row 1, from 5 pixels past the sized switch to the row's end: for row
  // top 10 and switch right 120 it spans 19–21 down and starts at 125.
  const Rect line = {SInt16(middle - 1), SInt16(sized.right + kGap), SInt16(middle + 1), row.right};
  const OSStatus created = CreateSeparatorControl(mWindow, &line, &mSeparator);
  return adopt(created, mSeparator, mUserPane);
}

bool UI_IPAddressPanel::buildAddressRow(const Rect& row) {
  CFOwned<CFStringRef> caption(CopyBidiString(kPrinterAddressCaption));
  // Room for two lines, but never past the panel, over what lies below it.
  const SInt16 third = SInt16(row.left + (row.right - row.left) / 3);
  Rect captionBounds = {row.top, row.left, std::min(SInt16(row.top + kCaptionHeight), mBounds.bottom), third};
  OSStatus created = CreateStaticTextControl(mWindow, &captionBounds, caption, nullptr, &mAddressCaption);
  if (!adopt(created, mAddressCaption, mUserPane)) return false;
  // In this layout the caption is fitted to its text but capped at the third, leaving more room
  // for the address; otherwise it keeps the full third.
  if (mRow == kAddressWidest) {
    ControlUtils::SizeControl(mAddressCaption, mWindow, true);
    GetControlBounds(mAddressCaption, &captionBounds);
    if (captionBounds.right > third) {
      captionBounds.right = third;
      SetControlBounds(mAddressCaption, &captionBounds);
    }
  }
  const Rect textBounds = {row.top, SInt16(captionBounds.right + kGap), row.bottom,
                           SInt16(row.right - kButtonWidth)};
  created = CreateStaticTextControl(mWindow, &textBounds, CFSTR(""), nullptr, &mAddressText);
  if (!adopt(created, mAddressText, mUserPane)) return false;
  CFOwned<CFStringRef> title(CopyBidiString(kConfigButton));
  const Rect buttonBounds = {row.top, SInt16(row.right - kButtonWidth), row.bottom, row.right};
  created = CreatePushButtonControl(mWindow, &buttonBounds, title, &mConfigButton);
  if (!adopt(created, mConfigButton, mUserPane)) return false;
  SetControlCommandID(mConfigButton, kConfigureCommand);
  if (mMode == kByControlHits) SetControlID(mConfigButton, &kConfigureControlID);
  // Growing left keeps the button on the row's right edge; it widens only when its title needs
  // more than the 140-pixel slot.
  ControlUtils::SizeControl(mConfigButton, mWindow, false);
  return true;
}

OSStatus UI_IPAddressPanel::HandleIPAddressPanelEvent(EventHandlerCallRef, EventRef event) {
  // A hidden panel ignores every event, even matching commands.
  if (!event || !isShown()) return eventNotHandledErr;
  if (mMode == kByCommands) {
    HICommand command;
    if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess ||
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr)
      return eventNotHandledErr;
    if (command.commandID == kConfigureCommand) {
      ShowTwoWayCommuncationsDialog();
      return noErr;
    }
    if (command.commandID == kSwitchCommand) {
      handleBiDi();
      return noErr;
    }
    return eventNotHandledErr;
  }
  ControlRef control = nullptr;
  ControlID id{};
  if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit ||
      GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                        &control) != noErr ||
      GetControlID(control, &id) != noErr)
    return eventNotHandledErr;
  if (sameID(id, kConfigureControlID)) {
    ShowTwoWayCommuncationsDialog();
    return noErr;
  }
  // The platform goes on with the hit: the check box's command follows.
  if (sameID(id, kSwitchControlID)) handleBiDi();
  return eventNotHandledErr;
}

OSType UI_IPAddressPanel::ShowTwoWayCommuncationsDialog() {
  // Asked again from inside the running dialog's modal loop: that one stays
  // the only one.
  if (mDialog) return kDialogResultCancel;
  mDialog.reset(new (std::nothrow) UI_TwoWayCommDialog(mWindow, address(), mPrinterName));
  if (!mDialog || !mDialog->isValid()) {
    mDialog.reset();
    return kDialogResultCancel;
  }
  // Zero-filled, so it holds an empty string unless the dialog writes into it.
  char typed[kTwoWayTextSize] = {};
  OSType result = mDialog->waitforResults(typed);
  if (result == kDialogResultOK) {
    setIPAddress(typed);
    // The bit is set even before the panel is valid; the command is posted only once it is.
    mChanged |= kIPAddressChanged;
    if (mValid) post(kIPAddressChangedHICmd);
  } else {
    result = kDialogResultCancel;  // also a loop that could not run
  }
  mDialog.reset();
  return result;
}

bool UI_IPAddressPanel::handleBiDi() {
  if (!mSwitch) return false;
  const bool state = mCheckBoxMode ? GetControl32BitValue(mSwitch) != 0 : true;
  if (!switchBidiMode(state)) return false;
  mChanged |= kIPAddressModeChanged;
  return true;
}

bool UI_IPAddressPanel::switchBidiMode(bool on) {
  mTwoWayOn = on;
  bool applied = true;
  // Turning on with no address asks for one at once, but not during initialize.
  if (on && mAddress.Empty() && mValid) {
    if (ShowTwoWayCommuncationsDialog() == kDialogResultOK) {
      // Only the address command goes out for this change, not the mode command as well.
      applied = false;  // the dialog posted 'IPcm'
    } else {
      // A cancelled or failed dialog leaves two-way off and clears the check box, so the switch
      // shows the real state.
      mTwoWayOn = false;
      if (mCheckBoxMode) SetControl32BitValue(mSwitch, 0);
    }
  }
  enableBidiUI(mTwoWayOn);
  if (applied && mValid) post(kBidiCheckboxCmdHICmd);
  return mTwoWayOn;
}

bool UI_IPAddressPanel::setCheckBoxState(bool on) {
  if (!mCheckBoxMode || !mSwitch) return false;
  // Then runs the same path as a click, including the dialog and the posted commands.
  SetControl32BitValue(mSwitch, on ? 1 : 0);
  return handleBiDi();
}

void UI_IPAddressPanel::enableBidiUI(bool on) {
  // Only the caption and address are dimmed; the configure button stays active in either state.
  for (ControlRef control : {mAddressText, mAddressCaption}) {
    if (!control) continue;
    if (on)
      EnableControl(control);
    else
      DisableControl(control);
  }
}

void UI_IPAddressPanel::setIPAddress(const char* address) {
  if (address && *address)
    mAddress = address;
  else
    mAddress.ClearBuffer();
  if (mAddressText) {
    // Cut with an ellipsis to the control's width; an empty address clears the shown text.
    ControlUtils::SetControlTitleTruncated(mAddressText, mAddress.Empty() ? "" : static_cast<const char*>(mAddress));
    Draw1Control(mAddressText);
  }
  if (mDialog) mDialog->setAddress(mAddress);
}

void UI_IPAddressPanel::setPrinterName(const char* name) {
  if (name && *name)
    mPrinterName = name;
  else
    mPrinterName.ClearBuffer();
  if (mDialog) mDialog->setPrinterName(mPrinterName);
}

bool UI_IPAddressPanel::IPAddressHasChanged(char* out) {
  if (!mChanged) return false;
  const bool changed = (mChanged & kIPAddressChanged) != 0;
  if (changed && out) CopyTwoWayText(out, mAddress);
  // One call clears every bit, the mode bit too, though only the address bit is reported.
  mChanged = 0;
  return changed;
}

void UI_IPAddressPanel::show() {
  if (mUserPane) SetControlVisibility(mUserPane, true, true);
}

void UI_IPAddressPanel::hide() {
  if (mUserPane) SetControlVisibility(mUserPane, false, true);
}

void UI_IPAddressPanel::post(const HICommand& command) const {
  CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
  event.send(nullptr, kProgressEventPriority);
}

bool UI_IPAddressPanel::isShown() const { return mUserPane && IsControlVisible(mUserPane); }
