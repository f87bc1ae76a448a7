// UI_VEKAlert: a one- or two-line alert from the interface file "AlertUI" of
// the plug-in bundle, and TellUser, which shows one and waits for the user.
// Dialog thread only.
#pragma once

#include "platform/hitoolbox/nib.h"
#include "ui/UI_DialogWait.h"

// Alert flags.
enum : UInt32 {
  kAlertHideCancel = 0x1,          // no Cancel button
  kAlertSmallMessage = 0x100,      // the message in the small system font (size 11)
  kAlertSmallExplanation = 0x200,  // the explanation likewise
};

class UI_VEKAlert : public UI_DialogWait {
 public:
  // Takes over message and explanation (released when the alert goes; the
  // caller must not). Builds the alert when a message is given (initRefs);
  // the titles, when given, replace the standard button titles (the caller
  // keeps them).
  UI_VEKAlert(CFStringRef message, CFStringRef explanation, UInt32 flags, WindowRef parent, CFStringRef okTitle,
              CFStringRef cancelTitle);
  // Disposes of the window and the interface-file reference, releases the
  // texts.
  ~UI_VEKAlert() override;

  // Needs the plug-in bundle recorded (PDEBundle): opens "AlertUI", creates
  // the window (a sheet of a parent that is not itself a sheet, else a
  // free-standing alert; two lines with an explanation), installs the
  // handler, sets up the buttons and the texts ({'alrt', 1} the message,
  // {'alrt', 2} the explanation). Valid when that worked.
  bool initRefs(CFStringRef okTitle, CFStringRef cancelTitle);
  // Standard titles; kAlertHideCancel hides Cancel; given titles replace
  // the buttons' titles, without resizing.
  void setUpButtons(CFStringRef okTitle, CFStringRef cancelTitle);
  bool isValid() const { return mValid; }

  // Builds the alert (taking over message and explanation as above), shows
  // it and waits: 'ok  ' or 'not!'; 'canc' when it cannot be built or shown.
  // Nothing of it is left when it returns.
  static OSType TellUser(CFStringRef message, CFStringRef explanation, UInt32 flags, WindowRef parent,
                         CFStringRef okTitle, CFStringRef cancelTitle);

 private:
  void setText(SInt32 id, CFStringRef text, bool small);

  IBNibRef mNib = nullptr;
  bool mValid = false;
  CFStringRef mExplanation;
  CFStringRef mMessage;
  UInt32 mFlags;
};
