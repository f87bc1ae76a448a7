// ProgressHandler: the progress sink a worker reports to. Subclasses post the
// reports as custom events to the pane's window (ProgressEvents.h); the
// dialog's thread cancels through user_cancel.
//
// Threads: the progress calls run on the worker; user_cancel, abort, reset
// and setGeneration may come from the dialog's thread; the flags and the
// generation are atomic. The handler is owned by its pane; a worker of a
// BackgroundQuery reaches it only through its query's access.
#pragma once

#include <atomic>

#include "platform/hitoolbox.h"
#include "threads/ProgressEvents.h"

class ProgressHandler {
 public:
  // Timer 0, both flags clear. The window is not owned.
  ProgressHandler(WindowRef window, void* datum);
  virtual ~ProgressHandler();
  ProgressHandler(const ProgressHandler&) = delete;
  ProgressHandler& operator=(const ProgressHandler&) = delete;

  virtual void setTimer(UInt32 value);
  // Marks the handler cancelled by the user: the next initProgress,
  // startProgress, updateProgress or endProgress returns 1001 and reports
  // nothing. The mark stays until reset().
  virtual void user_cancel();
  virtual void abort();
  // 1001 when cancelled; else clears the aborted mark (reset) and returns
  // initImp().
  virtual OSStatus initProgress();
  // 1001 when cancelled; else the result of the matching implementation.
  virtual OSStatus updateProgress(UInt32 code, void* data, int value);
  virtual OSStatus startProgress(UInt32 code, void* data, int value);
  virtual OSStatus endProgress(UInt32 code, void* data, int value);
  // errorImp(error, code, ...), also after a cancel, so that a last error can
  // be shown.
  virtual OSStatus reportError(UInt32 error, UInt32 code, void* data, int value);
  // Clears both marks.
  virtual void reset();
  virtual OSStatus updateImp(UInt32 code, void* data, int value) = 0;
  virtual OSStatus startImp(UInt32 code, void* data, int value) = 0;
  virtual OSStatus endImp(UInt32 code, void* data, int value) = 0;
  virtual OSStatus errorImp(UInt32 error, UInt32 code, void* data, int value) = 0;
  virtual OSStatus initImp() = 0;

  // A new string with the localized text of the code's key from the
  // "BidiStrings" table of the plug-in bundle; null for codes without a key
  // (0, 5, above 8) or when no bundle is recorded. The caller releases it.
  static CFStringRef getProgressString(UInt32 code);

  // The generation of the query the handler reports for (0: none). Every
  // event posted afterwards carries it as kEventParamQueryGeneration.
  void setGeneration(UInt32 generation) { mGeneration = generation; }
  UInt32 generation() const { return mGeneration; }

  bool isUserCancelled() const { return mUserCancelled; }
  bool isAborted() const { return mAborted; }
  WindowRef window() const { return mWindow; }

 protected:
  // For the subclasses' implementations: posts a progress event of the
  // class with the record and "kcod" = code (and "kerc" = *error when
  // given), or a command-process event with the record, to the window;
  // either with "kgen" = the generation when there is one. Nothing is
  // posted without a window. Safe from any thread.
  void postProgressEvent(UInt32 eventClass, const HICommand& record, UInt32 code, const UInt32* error) const;
  void postCommandEvent(const HICommand& record) const;

  UInt32 mTimer;
  WindowRef mWindow;
  std::atomic<bool> mUserCancelled;
  std::atomic<bool> mAborted;
  void* mDatum;
  std::atomic<UInt32> mGeneration{0};
};

// The localized text of key (a C text in the application's encoding) from
// the strings table "BidiStrings" of the recorded plug-in bundle; the key
// itself when the table lacks it; null without bundle or key. The caller
// releases it.
CFStringRef CopyBidiString(const char* key);
