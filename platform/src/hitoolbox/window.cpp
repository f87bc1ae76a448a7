// Windows, sheets and their ports.
#include "cf/string_object.h"
#include "hitoolbox/draw.h"
#include "hitoolbox/model.h"

using hitb::live;

extern "C" {

// The attributes argument is ignored. A null result from hitb::newWindow is reported as
// memFullErr.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes, const Rect* bounds, WindowRef* outWindow) {
  if (!bounds || !outWindow) return paramErr;
  *outWindow = hitb::newWindow(windowClass, *bounds);
  return *outWindow ? noErr : memFullErr;
}

void DisposeWindow(WindowRef window) { hitb::disposeWindow(window); }

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  if (!live(window) || !outClass) return errInvalidWindowRef;
  *outClass = window->windowClass;
  return noErr;
}

// Workers name the post target with it, so it reads nothing of the window.
EventTargetRef GetWindowEventTarget(WindowRef window) { return window ? &window->target : nullptr; }

// The title keeps the string's characters. CopyWindowTitleAsCFString rebuilds a CFString from
// them, and responders match against their UTF-8 form.
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  if (!live(window)) return errInvalidWindowRef;
  window->title = cf::str::chars(title);
  return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (!live(window) || !outTitle) return errInvalidWindowRef;
  *outTitle = cf::str::fromUnits(window->title);
  return *outTitle ? noErr : memFullErr;
}

// The region argument is ignored, so every region asked for gets the same stored bounds.
OSStatus GetWindowBounds(WindowRef window, UInt16, Rect* globalBounds) {
  if (!live(window) || !globalBounds) return errInvalidWindowRef;
  *globalBounds = window->bounds;
  return noErr;
}

// The window is redrawn on every call, even when it is already visible.
void ShowWindow(WindowRef window) {
  if (!live(window)) return;
  window->visible = true;
  hitb::drawWindow(window);
}

// Hiding neither redraws nor clears sheetParent. Only HideSheetWindow clears it.
void HideWindow(WindowRef window) {
  if (live(window)) window->visible = false;
}

Boolean IsWindowVisible(WindowRef window) { return live(window) && window->visible; }

// Does nothing for any window.
void SelectWindow(WindowRef) {}

// Only sheet and sheet-alert classes are accepted. sheetParent is set before ShowWindow, so once
// the sheet is visible answerShownSheet can find it.
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent) {
  if (!live(sheet) || !live(parent) || sheet == parent) return errInvalidWindowRef;
  if (sheet->windowClass != kSheetWindowClass && sheet->windowClass != kSheetAlertWindowClass) return paramErr;
  sheet->sheetParent = parent;
  ShowWindow(sheet);
  return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet) {
  if (!live(sheet)) return errInvalidWindowRef;
  // Clearing the parent together with visibility takes the sheet out of answerShownSheet's search.
  // No redraw happens.
  sheet->sheetParent = nullptr;
  sheet->visible = false;
  return noErr;
}

WindowRef GetSheetWindowParent(WindowRef sheet) { return live(sheet) ? sheet->sheetParent : nullptr; }

CGrafPtr GetWindowPort(WindowRef window) { return live(window) ? window->port.get() : nullptr; }

void SetPortWindowPort(WindowRef window) {
  if (live(window)) qd::setCurrent(window->port.get());
}

}  // extern "C"
