// DialogStrings: the standard button titles, from the plug-in bundle's
// strings table "Dialogs". Dialog thread only.
#pragma once

#include "platform/corefoundation.h"

class DialogStrings {
 public:
  static const CFStringRef kOKTitle;        // "OK"
  static const CFStringRef kCancelTitle;    // "Cancel"
  static const CFStringRef kYesTitle;       // "Yes"
  static const CFStringRef kNoTitle;        // "No"
  static const CFStringRef kHelpTitle;      // "Help"
  static const CFStringRef kDoneTitle;      // "Done"
  static const CFStringRef kCloseTitle;     // "Close"
  static const CFStringRef kDefaultsTitle;  // "Defaults"

  // The localized text of key from "Dialogs" of the recorded plug-in
  // bundle; the key itself when the table or the bundle lacks it; null for
  // a null key. The caller releases it.
  static CFStringRef GetDialogString(CFStringRef key);
};
