// PrinterInfoProgressHandler: turns the status query's progress reports
// into custom events to the pane's window, and on the dialog's thread
// shows and captions the chasing arrows and beeps on an error. It also posts
// the query's completion command (done).
//
// Events: class 'QWPI', kind 'QWTy', the progress record as direct object,
// "kcod" the code, "kerc" the error of an error event, "kgen" the query's
// generation; the completion is the command 'QWFe' (kCmdGotData). Events of
// a query that is no longer the pane's current one are dropped on arrival.
//
// Threads: the progress calls, their implementations and done run on the
// query worker, which reaches the handler only through its query's access;
// the rest on the dialog's thread. Owned by the pane's panel, reused by
// every query (reset before each).
#pragma once

#include <memory>

#include "platform/hitoolbox.h"
#include "threads/ProgressHandler.h"

class BackgroundQuery;
class UI_ChasingArrows;

namespace statora {

// The event type of the status pane's progress events.
inline constexpr UInt32 kPrinterInfoEventClass = FOUR_CHAR_CODE("QWPI");
inline constexpr EventTypeSpec customPrinterInfoEvents = {kPrinterInfoEventClass, kProgressEventKind};
// The control whose place the chasing arrows take.
inline constexpr ControlID kChasingArrowCtrlID = {FOUR_CHAR_CODE("arro"), 1};

class PrinterInfoProgressHandler : public ProgressHandler {
 public:
  // With a window: installs the event handler and, when that worked, the
  // chasing arrows. `query` tells which query's events count (not owned;
  // null: all are dropped). userData is the panel.
  PrinterInfoProgressHandler(WindowRef window, void* userData, const BackgroundQuery* query);
  // Removes the event handler, then the chasing arrows.
  ~PrinterInfoProgressHandler() override;

  OSStatus updateImp(UInt32 code, void* data, int value) override;
  OSStatus startImp(UInt32 code, void* data, int value) override;
  OSStatus endImp(UInt32 code, void* data, int value) override;
  OSStatus errorImp(UInt32 error, UInt32 code, void* data, int value) override;
  OSStatus initImp() override { return noErr; }
  // Posts the completion command, whatever the cancelled mark says.
  void done();

  OSStatus InstallMyEventHandler();
  void RemoveMyEventHandler();
  // False only without window or memory.
  bool InitializeChasingArrows();

  static OSStatus PrinterInfoProgressEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  // Dialog thread: start (100) shows the arrows with the code's text, update
  // (102) captions them, hide (101) hides them, error (103) beeps once.
  // Nothing without arrows, or for an event of a query not current.
  OSStatus ProcessProgressEvent(const HICommand& command, EventRef event);

  UI_ChasingArrows* ChasingArrows() const { return mArrows.get(); }

 private:
  EventHandlerRef mHandlerRef = nullptr;
  EventHandlerUPP mHandlerProc = nullptr;
  std::unique_ptr<UI_ChasingArrows> mArrows;
  const BackgroundQuery* mQuery;
};

}  // namespace statora
