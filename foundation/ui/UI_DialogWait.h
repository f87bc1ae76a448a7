// UI_DialogWait: the base of a modal dialog or sheet that waits for OK or
// Cancel, and isSheet. Every interface file of this system gives its OK
// button the ControlID {'ok  ', 0} and command 'ok  ', its Cancel button
// {'canc', 0} and command 'not!'. Dialog thread only.
#pragma once

#include "platform/hitoolbox.h"

// Dialog results.
constexpr OSType kDialogResultOK = FOUR_CHAR_CODE("ok  ");
constexpr OSType kDialogResultCancel = FOUR_CHAR_CODE("not!");
constexpr OSType kDialogResultNotShown = FOUR_CHAR_CODE("canc");  // an alert that could not be shown

constexpr ControlID kOKButtonID = {FOUR_CHAR_CODE("ok  "), 0};
constexpr ControlID kCancelButtonID = {FOUR_CHAR_CODE("canc"), 0};

// False for null; true for a sheet or a sheet alert.
bool isSheet(WindowRef window);
// Titles the window's OK and Cancel buttons from "Dialogs", sizing OK to
// the right and Cancel to the left; a missing button or text is skipped.
void SetStandardButtonTitles(WindowRef window);

class UI_DialogWait {
 public:
  // No window, result 0, no handler. parent (not owned) is the window a
  // sheet attaches to; null for a free-standing dialog.
  explicit UI_DialogWait(WindowRef parent);
  // Removes the handler. The subclass disposes of its window.
  virtual ~UI_DialogWait();
  UI_DialogWait(const UI_DialogWait&) = delete;
  UI_DialogWait& operator=(const UI_DialogWait&) = delete;

  // Installs the command handler on the window once (command-process events
  // with the dialog as user data); the platform status.
  OSStatus installEventHandler(WindowRef window);
  void removeEventHandler();
  // Runs the window's application-modal loop until onOK or onCancel ends
  // it; the loop's status.
  OSStatus waitForUser();

  // On OK: 1 ends the dialog with OK, -1 cancels it, 0 keeps it open.
  virtual int validateInput() { return 1; }
  // Make the button active (on) or inactive.
  virtual void enableOK(bool on);
  virtual void enableCancel(bool on);
  // Hide the dialog, set the result and end the modal loop.
  virtual void onCancel();
  virtual void onOK();
  // A sheet window is shown as a sheet of the parent; any other window (or
  // a sheet without parent) is selected and shown.
  virtual void show();
  virtual void hide();

  // The window's control with that ID, or null.
  ControlRef getControlByID(OSType signature, SInt32 id) const;
  // -50 for a null control. Sets each value that is not negative, with its
  // use flag, keeping the flags already set.
  static OSStatus setFontInfo(ControlRef control, short font, short size, short style);
  // Titles the OK and Cancel buttons from "Dialogs", sizing OK to the right
  // and Cancel to the left; a missing button is skipped.
  void setStandardButtonTitles();

  OSType result() const { return mResult; }
  WindowRef window() const { return mWindow; }

 protected:
  // Ends the modal loop with the result, after hide().
  void endWith(OSType result);

  WindowRef mWindow = nullptr;
  OSType mResult = 0;
  WindowRef mParent;

 private:
  static OSStatus CommandHandler(EventHandlerCallRef call, EventRef event, void* dialog);

  EventHandlerRef mHandler = nullptr;
  EventHandlerUPP mHandlerUPP = nullptr;
};
