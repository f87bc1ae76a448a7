/*
 * Builds an alert window from the plug-in bundle's "AlertUI" file. It picks a one- or two-line
 * layout and either a sheet or a free-standing window, then titles the buttons and fills the
 * texts. The alert owns its message and explanation strings and releases them in the destructor,
 * whether or not building worked. TellUser creates an alert on the stack, shows it, waits through
 * UI_DialogWait and returns the answer, so the alert is destroyed before the call returns.
 */
#include "ui/UI_VEKAlert.h"

#include "plugin/PDEBundle.h"
#include "ui/ControlUtils.h"

namespace {

constexpr OSType kAlertTextSignature = FOUR_CHAR_CODE("alrt");
constexpr SInt32 kMessageTextID = 1;
constexpr SInt32 kExplanationTextID = 2;

// A parent that is not itself a sheet gets a sheet layout, while no parent or a sheet parent gets
// a free-standing window. An explanation selects the two-line variant.
CFStringRef alertWindowName(WindowRef parent, bool twoLines) {
  if (parent && !isSheet(parent)) return twoLines ? CFSTR("Two Line Sheet") : CFSTR("One Line Sheet");
  return twoLines ? CFSTR("Two Line") : CFSTR("One Line");
}

}  // namespace

UI_VEKAlert::UI_VEKAlert(CFStringRef message, CFStringRef explanation, UInt32 flags, WindowRef parent,
                         CFStringRef okTitle, CFStringRef cancelTitle)
    : UI_DialogWait(parent), mExplanation(explanation), mMessage(message), mFlags(flags) {
  // Without a message nothing is built and mValid stays false, so TellUser reports the alert as
  // not shown. Any explanation given is still released later.
  if (mMessage) initRefs(okTitle, cancelTitle);
}

UI_VEKAlert::~UI_VEKAlert() {
  removeEventHandler();
  if (mNib) DisposeNibReference(mNib);
  if (mWindow) DisposeWindow(mWindow);
  if (mExplanation) CFRelease(mExplanation);
  if (mMessage) CFRelease(mMessage);
}

bool UI_VEKAlert::initRefs(CFStringRef okTitle, CFStringRef cancelTitle) {
  // mValid is cleared first, so whichever step fails leaves the alert invalid. An interface-file
  // reference that is already open is reused.
  mValid = false;
  CFBundleRef bundle = PDEBundle::GetBundle();
  if (!bundle || mWindow) return false;
  if (!mNib && CreateNibReferenceWithCFBundle(bundle, CFSTR("AlertUI"), &mNib) != noErr) return false;
  if (CreateWindowFromNib(mNib, alertWindowName(mParent, mExplanation != nullptr), &mWindow) != noErr) return false;
  if (installEventHandler(mWindow) != noErr) return false;
  setUpButtons(okTitle, cancelTitle);
  setText(kMessageTextID, mMessage, mFlags & kAlertSmallMessage);
  if (mExplanation) setText(kExplanationTextID, mExplanation, mFlags & kAlertSmallExplanation);
  mValid = true;
  return true;
}

void UI_VEKAlert::setUpButtons(CFStringRef okTitle, CFStringRef cancelTitle) {
  setStandardButtonTitles();
  ControlRef cancel = getControlByID(kCancelButtonID.signature, kCancelButtonID.id);
  // Cancel is hidden before any new title is applied; a hidden button still receives its new
  // title.
  if (mFlags & kAlertHideCancel) HideControl(cancel);
  if (okTitle) ControlUtils::SetControlTitle(getControlByID(kOKButtonID.signature, kOKButtonID.id), okTitle);
  if (cancelTitle) ControlUtils::SetControlTitle(cancel, cancelTitle);
}

void UI_VEKAlert::setText(SInt32 id, CFStringRef text, bool small) {
  ControlRef control = getControlByID(kAlertTextSignature, id);
  // A layout without this text control is left as it is.
  if (!control) return;
  ControlUtils::SetControlTitle(control, text);
  if (small) setFontInfo(control, systemFont, 11, -1);
}

OSType UI_VEKAlert::TellUser(CFStringRef message, CFStringRef explanation, UInt32 flags, WindowRef parent,
                             CFStringRef okTitle, CFStringRef cancelTitle) {
  UI_VEKAlert alert(message, explanation, flags, parent, okTitle, cancelTitle);
  if (!alert.isValid()) return kDialogResultNotShown;
  alert.show();
  alert.waitForUser();
  // A result of 0 means the loop ended without an answer, and that is reported the same way as an
  // alert that could not be built.
  return alert.result() ? alert.result() : kDialogResultNotShown;
}
