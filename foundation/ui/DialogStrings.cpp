/*
 * Defines the standard button title keys and looks a key up in the plug-in bundle's "Dialogs"
 * strings table, falling back to the key itself.
 */
#include "ui/DialogStrings.h"

#include "plugin/PDEBundle.h"

const CFStringRef DialogStrings::kOKTitle = CFSTR("OK");
const CFStringRef DialogStrings::kCancelTitle = CFSTR("Cancel");
const CFStringRef DialogStrings::kYesTitle = CFSTR("Yes");
const CFStringRef DialogStrings::kNoTitle = CFSTR("No");
const CFStringRef DialogStrings::kHelpTitle = CFSTR("Help");
const CFStringRef DialogStrings::kDoneTitle = CFSTR("Done");
const CFStringRef DialogStrings::kCloseTitle = CFSTR("Close");
const CFStringRef DialogStrings::kDefaultsTitle = CFSTR("Defaults");

CFStringRef DialogStrings::GetDialogString(CFStringRef key) {
  if (!key) return nullptr;
  CFStringRef text = PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("Dialogs"));
  // The fallback key is retained, so the caller releases either result the same way.
  return text ? text : static_cast<CFStringRef>(CFRetain(key));
}
