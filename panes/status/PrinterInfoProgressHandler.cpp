/*
 * Connects the status query's worker thread to the dialog thread. Each progress implementation
 * only posts a custom event with its code to the pane's window. The window event handler installed
 * at construction receives those events on the dialog thread and turns them into changes to the
 * chasing arrows. The arrows take the bounds of a placeholder control in the window.
 * ProcessProgressEvent does nothing until the arrows exist, and it ignores events of a query that
 * is not the current one.
 */
#include "PrinterInfoProgressHandler.h"

#include <new>

#include "platform/cfowned.h"
#include "threads/BackgroundQuery.h"
#include "ui/UI_ChasingArrows.h"

namespace statora {

PrinterInfoProgressHandler::PrinterInfoProgressHandler(WindowRef window, void* userData, const BackgroundQuery* query)
    : ProgressHandler(window, userData), mQuery(query) {
  // The arrows are made only when the handler is installed, because only the handler's events
  // drive them.
  if (window && InstallMyEventHandler() == noErr) InitializeChasingArrows();
}

PrinterInfoProgressHandler::~PrinterInfoProgressHandler() {
  RemoveMyEventHandler();
  mArrows.reset();
}

OSStatus PrinterInfoProgressHandler::startImp(UInt32 code, void*, int) {
  // Posting an event and not touching the controls here keeps control work off the worker thread;
  // the code travels in the event and is read back as kEventParamProgressCode.
  postProgressEvent(kPrinterInfoEventClass, kStartProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PrinterInfoProgressHandler::updateImp(UInt32 code, void*, int) {
  postProgressEvent(kPrinterInfoEventClass, kUpdateProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PrinterInfoProgressHandler::endImp(UInt32 code, void*, int) {
  postProgressEvent(kPrinterInfoEventClass, kHideProgressCmd, code, nullptr);
  return noErr;
}

OSStatus PrinterInfoProgressHandler::errorImp(UInt32 error, UInt32 code, void*, int) {
  // Only the error event carries an extra value, which is the error passed by address.
  postProgressEvent(kPrinterInfoEventClass, kErrorProgressCmd, code, &error);
  return noErr;
}

void PrinterInfoProgressHandler::done() { postCommandEvent(kCmdGotData); }

OSStatus PrinterInfoProgressHandler::InstallMyEventHandler() {
  if (!mWindow) return noErr;
  // The UPP is made once and kept for reuse; RemoveMyEventHandler disposes of it, so a later
  // install makes a new one.
  if (!mHandlerProc) mHandlerProc = NewEventHandlerUPP(PrinterInfoProgressEventHandler);
  // The handler's user data is this object, so the handler must be removed before the object goes;
  // the destructor removes it first.
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, 1, &customPrinterInfoEvents, this,
                             &mHandlerRef);
}

void PrinterInfoProgressHandler::RemoveMyEventHandler() {
  if (mHandlerRef) RemoveEventHandler(mHandlerRef);
  mHandlerRef = nullptr;
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mHandlerProc = nullptr;
}

bool PrinterInfoProgressHandler::InitializeChasingArrows() {
  if (!mWindow) return false;
  ControlRef place = nullptr;
  // A window without the placeholder control does not count as a failure: the result is true with
  // no arrows, and every progress event is then ignored.
  if (GetControlByID(mWindow, &kChasingArrowCtrlID, &place) != noErr || !place) return true;
  Rect bounds;
  GetControlBounds(place, &bounds);
  mArrows.reset(new (std::nothrow) UI_ChasingArrows(mWindow, bounds, false, place, true, CFSTR("")));
  return mArrows != nullptr;
}

OSStatus PrinterInfoProgressHandler::PrinterInfoProgressEventHandler(EventHandlerCallRef, EventRef event,
                                                                     void* userData) {
  HICommand command{};
  // An event whose direct object is not an HICommand, or whose command is not kProgressCommandID,
  // is left to other handlers.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
          noErr ||
      command.commandID != kProgressCommandID)
    return eventNotHandledErr;
  static_cast<PrinterInfoProgressHandler*>(userData)->ProcessProgressEvent(command, event);
  return noErr;
}

OSStatus PrinterInfoProgressHandler::ProcessProgressEvent(const HICommand& command, EventRef event) {
  // An event of an earlier query still returns noErr, so it is consumed and does nothing.
  if (!mArrows || !mQuery || !mQuery->IsCurrentEvent(event)) return noErr;
  UInt32 code = 0;
  // The result is not checked; when the parameter is missing the code stays 0.
  GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
  CFOwned<CFStringRef> text(getProgressString(code));
  // The kind of progress is told by the command's attributes, which are compared with those of the
  // four progress commands.
  switch (command.attributes) {
    case kStartProgressCmd.attributes:
      if (text) mArrows->setCaption(text, true);
      mArrows->show();
      break;
    case kHideProgressCmd.attributes:
      mArrows->hide();
      break;
    case kUpdateProgressCmd.attributes:
      // Unlike start, update sets the caption even when the text is null. The thread's last update
      // uses a code without text to clear the caption.
      mArrows->setCaption(text, true);
      break;
    case kErrorProgressCmd.attributes:
      SysBeep(1);
      break;
    default:
      break;
  }
  return noErr;
}

}  // namespace statora
