/*
 * Turns the colour fetch's progress calls into custom events posted to the pane window, and turns
 * those events back into chasing-arrow captions and visibility on the dialog's thread. Each Imp
 * method only posts a command (start, update, hide or error) with the progress code, and errorImp
 * also records the error. The window handler keeps only progress commands of the current
 * generation and hands them to ProcessProgressEvent, which picks a caption from the code's string
 * or a built-in text. Construction installs the handler before making the arrows; the destructor
 * removes it before deleting them.
 */
#include "PigmoraProgressHandler.h"

#include "platform/cfowned.h"
#include "threads/BackgroundQuery.h"

PigmoraProgressHandler::PigmoraProgressHandler(WindowRef window, void* datum) : ProgressHandler(window, datum) {
  // Arrows are made only when the handler is installed, since without it no event could reach
  // them.
  if (window && InstallMyEventHandler() == noErr) InitializeChasingArrows();
}

PigmoraProgressHandler::~PigmoraProgressHandler() {
  RemoveMyEventHandler();
  mArrows.reset();
}

void PigmoraProgressHandler::reset() {
  mLastError = 0;
  ProgressHandler::reset();
}

OSStatus PigmoraProgressHandler::initImp() {
  mLastError = 0;
  return noErr;
}

OSStatus PigmoraProgressHandler::startImp(UInt32 code, void*, int) {
  postProgressEvent(kPigmoraProgressEventClass, kStartProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PigmoraProgressHandler::endImp(UInt32 code, void*, int) {
  postProgressEvent(kPigmoraProgressEventClass, kHideProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PigmoraProgressHandler::updateImp(UInt32 code, void*, int) {
  postProgressEvent(kPigmoraProgressEventClass, kUpdateProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PigmoraProgressHandler::errorImp(UInt32 error, UInt32 code, void*, int) {
  // Only the error event carries data: the error, passed by the address of the parameter.
  postProgressEvent(kPigmoraProgressEventClass, kErrorProgressCmd, code, &error);
  mLastError = error;
  return noErr;
}

void PigmoraProgressHandler::done() { postCommandEvent(kCmdGotData); }

OSStatus PigmoraProgressHandler::InstallMyEventHandler() {
  if (!mWindow) return noErr;
  if (!mHandlerUPP) mHandlerUPP = NewEventHandlerUPP(PigmoraProgressEventHandler);
  // A handler already installed is kept, so a second call installs nothing twice.
  if (mHandlerRef) return noErr;
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerUPP, GetEventTypeCount(customWindowEvents),
                             customWindowEvents, this, &mHandlerRef);
}

void PigmoraProgressHandler::RemoveMyEventHandler() {
  // Both fields are cleared, so a second removal, or the destructor after one, does nothing.
  if (mHandlerRef) RemoveEventHandler(mHandlerRef);
  mHandlerRef = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
}

bool PigmoraProgressHandler::InitializeChasingArrows() {
  ControlRef place = nullptr;
  // The arrows take the bounds of the placeholder control; a window without it gets no arrows.
  if (!mWindow || GetControlByID(mWindow, &kChasingArrowCtrlID, &place) != noErr || !place) return false;
  Rect bounds{};
  GetControlBounds(place, &bounds);
  mArrows = std::make_unique<UI_ChasingArrows>(mWindow, bounds, false, place, true, CFSTR(""));
  return true;
}

OSStatus PigmoraProgressHandler::PigmoraProgressEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  HICommand command{};
  // Events other than the progress command go on to the next handler (eventNotHandledErr).
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
          noErr ||
      command.commandID != kProgressCommandID)
    return eventNotHandledErr;
  auto* handler = static_cast<PigmoraProgressHandler*>(userData);
  // A fetch that was stopped or replaced shows nothing more.
  if (GetEventQueryGeneration(event) == handler->generation()) handler->ProcessProgressEvent(command, event);
  // A stale event is still consumed (noErr), only not shown.
  return noErr;
}

void PigmoraProgressHandler::ProcessProgressEvent(const HICommand& command, EventRef event) {
  // Without arrows every progress event is dropped.
  if (!mArrows) return;
  UInt32 code = 0;
  // The code stays 0 when the event has no code parameter; a null string for it falls back to the
  // built-in captions below.
  GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
  CFOwned<CFStringRef> text(getProgressString(code));
  switch (command.attributes) {
    case kStartProgressCmd.attributes:
      mArrows->setCaption(text.get() ? text.get() : CFSTR("Contacting server ..."), true);
      mArrows->show();
      break;
    case kUpdateProgressCmd.attributes:
      mArrows->setCaption(text.get() ? text.get() : CFSTR("Getting features..."), true);
      break;
    case kHideProgressCmd.attributes:
    // An error hides the arrows the same as an end; the error itself is not shown here.
    case kErrorProgressCmd.attributes:
      mArrows->hide();
      break;
    default:
      break;
  }
}
