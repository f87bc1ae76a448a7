/*
 * Runs a modal OK/Cancel dialog or sheet: a command handler installed on the window sends OK
 * through validateInput to onOK or onCancel, and Cancel to onCancel; both hide the window, store
 * the result and quit the modal loop that waitForUser runs on mWindow. A subclass sets mWindow and
 * installs the handler before waiting. It also titles and sizes the standard buttons from the
 * "Dialogs" table.
 */
#include "ui/UI_DialogWait.h"

#include "platform/cfowned.h"
#include "ui/ControlUtils.h"
#include "ui/DialogStrings.h"

bool isSheet(WindowRef window) {
  WindowClass windowClass = 0;
  if (!window || GetWindowClass(window, &windowClass) != noErr) return false;
  return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

void SetStandardButtonTitles(WindowRef window) {
  const struct {
    ControlID id;
    CFStringRef key;
    bool growRight;
  } buttons[] = {{kOKButtonID, DialogStrings::kOKTitle, true}, {kCancelButtonID, DialogStrings::kCancelTitle, false}};
  for (const auto& b : buttons) {
    ControlRef button = nullptr;
    if (!window || GetControlByID(window, &b.id, &button) != noErr || !button) continue;
    CFOwned<CFStringRef> title(DialogStrings::GetDialogString(b.key));
    // GetDialogString hands back an owned string; CFOwned releases it at the end of each pass.
    if (!title) continue;
    ControlUtils::SetControlTitle(button, title);
    ControlUtils::SizeControl(button, window, b.growRight);
  }
}

UI_DialogWait::UI_DialogWait(WindowRef parent) : mParent(parent) {}

UI_DialogWait::~UI_DialogWait() { removeEventHandler(); }

OSStatus UI_DialogWait::installEventHandler(WindowRef window) {
  static const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  // The UPP is made once and reused; a second install while mHandler is set does nothing and
  // reports success.
  if (!mHandlerUPP) mHandlerUPP = NewEventHandlerUPP(CommandHandler);
  if (mHandler) return noErr;
  return InstallEventHandler(GetWindowEventTarget(window), mHandlerUPP, GetEventTypeCount(kCommandEvents),
                             kCommandEvents, this, &mHandler);
}

void UI_DialogWait::removeEventHandler() {
  if (mHandler) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  // Both are cleared so a later install makes them again and a second removal does nothing.
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
}

OSStatus UI_DialogWait::waitForUser() { return RunAppModalLoopForWindow(mWindow); }

OSStatus UI_DialogWait::CommandHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* dialog = static_cast<UI_DialogWait*>(userData);
  HICommand command;
  // Only a command-process event with a readable HICommand is handled; anything else passes on to
  // the next handler.
  if (!dialog || GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess ||
      GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                        &command) != noErr)
    return eventNotHandledErr;
  switch (command.commandID) {
    case kHICommandOK:
      // A validateInput result of 0 keeps the dialog open but still reports the OK command as
      // handled.
      switch (dialog->validateInput()) {
        case 1: dialog->onOK(); break;
        case -1: dialog->onCancel(); break;
        default: break;
      }
      return noErr;
    case kHICommandCancel:
      dialog->onCancel();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

void UI_DialogWait::enableOK(bool on) {
  ControlRef button = getControlByID(kOKButtonID.signature, kOKButtonID.id);
  if (on) ActivateControl(button); else DeactivateControl(button);
}

void UI_DialogWait::enableCancel(bool on) {
  ControlRef button = getControlByID(kCancelButtonID.signature, kCancelButtonID.id);
  if (on) ActivateControl(button); else DeactivateControl(button);
}

void UI_DialogWait::endWith(OSType result) {
  // Hidden before the loop quits, so the window is already hidden when waitForUser returns.
  hide();
  mResult = result;
  QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::onOK() { endWith(kDialogResultOK); }
void UI_DialogWait::onCancel() { endWith(kDialogResultCancel); }

void UI_DialogWait::show() {
  // A sheet needs a parent to attach to; without one it is shown as a plain window.
  if (isSheet(mWindow) && mParent) {
    ShowSheetWindow(mWindow, mParent);
    return;
  }
  SelectWindow(mWindow);
  ShowWindow(mWindow);
}

void UI_DialogWait::hide() {
  // The sheet parent is asked for at hide time rather than taken from mParent, so a sheet shown
  // without a parent is hidden as a window.
  if (GetSheetWindowParent(mWindow))
    HideSheetWindow(mWindow);
  else
    HideWindow(mWindow);
}

ControlRef UI_DialogWait::getControlByID(OSType signature, SInt32 id) const {
  const ControlID controlID = {signature, id};
  ControlRef control = nullptr;
  if (!mWindow || GetControlByID(mWindow, &controlID, &control) != noErr) return nullptr;
  return control;
}

OSStatus UI_DialogWait::setFontInfo(ControlRef control, short font, short size, short style) {
  if (!control) return paramErr;
  // Read first so the fields and flags not named here keep their current values.
  ControlFontStyleRec record;
  OSStatus status = GetControlFontStyle(control, &record);
  if (status != noErr) return status;
  if (font >= 0) {
    record.font = font;
    record.flags |= kControlUseFontMask;
  }
  if (size >= 0) {
    record.size = size;
    record.flags |= kControlUseSizeMask;
  }
  if (style >= 0) {
    record.style = style;
    record.flags |= kControlUseFaceMask;
  }
  return SetControlFontStyle(control, &record);
}

void UI_DialogWait::setStandardButtonTitles() { SetStandardButtonTitles(mWindow); }
