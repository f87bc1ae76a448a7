// Windows of the headless platform: windows are models in memory with a
// port and a control tree; nothing is shown on a screen. All calls run on
// the dialog's thread.
#pragma once

#include "platform/hitoolbox/events.h"

extern "C" {

typedef UInt32 WindowClass;
enum {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kSheetAlertWindowClass = 11,
  kPlainWindowClass = 13,
  kSheetWindowClass = 15
};
typedef UInt32 WindowAttributes;
enum { kWindowNoAttributes = 0 };

enum { errInvalidWindowRef = -5600, errWindowNotFound = -5610 };

// A new hidden window whose content has the given bounds (its port and image
// have the bounds' size). The caller disposes of it.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
// Disposes of the window, its controls, handlers and port. Events still
// queued for it are dropped.
void DisposeWindow(WindowRef window);
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
// May be called from any thread; it does not check the window (a target
// whose window is gone is refused wherever it is used).
EventTargetRef GetWindowEventTarget(WindowRef window);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new string the caller releases.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus GetWindowBounds(WindowRef window, UInt16 regionCode, Rect* globalBounds);
enum { kWindowContentRgn = 33 };

// ShowWindow draws the whole window; hiding keeps its image.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
void SelectWindow(WindowRef window);
// A sheet is shown attached to its parent (without a modal loop).
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
OSStatus HideSheetWindow(WindowRef sheet);
// The parent of a shown sheet, else null.
WindowRef GetSheetWindowParent(WindowRef sheet);

// Runs the application-modal loop of the window: queued events (custom
// events from workers included) are dispatched until
// QuitAppModalLoopForWindow ends it. Whenever the loop is idle, the first
// scripted responder registered for the window (platform/testing.h) is
// taken and called inside the loop. Returns 0 when quit; a loop left idle
// with no responder for the responder timeout gives up with
// eventLoopTimedOutErr.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);

}  // extern "C"
