// PigmoraProgressHandler: carries the colour fetch's progress to the pane
// window as custom events of class 'QWCl' (kind 'QWTy') and shows it there
// with chasing arrows; posts the completion command 'QWFe' when a fetch
// ends.
//
// Every event carries the generation of the fetch the handler reports for
// (ProgressHandler::setGeneration, set by the colour items as a fetch
// begins, 0 once it was stopped); the window handler acts only on the
// events of that generation, so a stopped or replaced fetch shows nothing.
//
// Threads: the Imp operations and done() post from the fetch worker (or
// from whatever thread builds synchronously); the event handler and the
// chasing arrows run on the dialog's thread. The last error is atomic.
#pragma once

#include <atomic>
#include <memory>

#include "threads/ProgressHandler.h"
#include "ui/UI_ChasingArrows.h"

// The colour pane's progress event class and the one event type its window
// handler takes.
constexpr UInt32 kPigmoraProgressEventClass = FOUR_CHAR_CODE("QWCl");
inline constexpr EventTypeSpec customWindowEvents[] = {{kPigmoraProgressEventClass, kProgressEventKind}};
// The control whose place the chasing arrows take.
inline constexpr ControlID kChasingArrowCtrlID = {FOUR_CHAR_CODE("arro"), 0};

class PigmoraProgressHandler : public ProgressHandler {
 public:
  // With a window: installs the event handler on it and, when that worked,
  // makes the chasing arrows over its control {'arro', 0} (none without
  // that control). The window is not owned.
  PigmoraProgressHandler(WindowRef window, void* datum);
  // Removes the event handler and deletes the arrows.
  ~PigmoraProgressHandler() override;

  // Last error := 0, both marks clear.
  void reset() override;
  OSStatus updateImp(UInt32 code, void* data, int value) override;
  OSStatus startImp(UInt32 code, void* data, int value) override;
  OSStatus endImp(UInt32 code, void* data, int value) override;
  // Posts the error event and keeps the error.
  OSStatus errorImp(UInt32 error, UInt32 code, void* data, int value) override;
  // Last error := 0.
  OSStatus initImp() override;
  // Posts the completion command kCmdGotData.
  void done();

  UInt32 lastError() const { return mLastError; }
  void setLastError(UInt32 error) { mLastError = error; }
  UI_ChasingArrows* arrows() const { return mArrows.get(); }

  OSStatus InstallMyEventHandler();
  void RemoveMyEventHandler();
  bool InitializeChasingArrows();
  static OSStatus PigmoraProgressEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
  void ProcessProgressEvent(const HICommand& command, EventRef event);

 private:
  EventHandlerRef mHandlerRef = nullptr;
  EventHandlerUPP mHandlerUPP = nullptr;
  std::unique_ptr<UI_ChasingArrows> mArrows;
  std::atomic<UInt32> mLastError{0};
};
