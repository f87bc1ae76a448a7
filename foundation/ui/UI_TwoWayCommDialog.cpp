/*
 * Builds the two-way address dialog from the bundle's "BidiUI" interface file, fills its static
 * texts, and runs it modally through UI_DialogWait. The dialog keeps its own copies of the address
 * and printer name, and show() writes them into the two edit fields each time it runs.
 * waitforResults clears the results, shows the dialog and waits; on OK it hands back the address
 * that onOK read from the field. validateInput judges the typed text and raises a UI_VEKAlert when
 * it is empty or has other characters. Every text passes through CopyTwoWayText, so each buffer
 * holds at most kTwoWayTextSize - 1 bytes and ends in a NUL.
 */
#include "ui/UI_TwoWayCommDialog.h"

#include <cstring>

#include "base/CString.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "ppd/TextConverter.h"
#include "ui/BidiUI.h"
#include "ui/ControlUtils.h"
#include "ui/UI_VEKAlert.h"

namespace {

// Both fields are looked up in InitializeUI, and the dialog fails to build when either is missing.
constexpr ControlID kAddressFieldID = {FOUR_CHAR_CODE("paed"), 0};
constexpr ControlID kPrinterFieldID = {FOUR_CHAR_CODE("pnam"), 0};

// The static texts of the dialog, their keys and whether they take the
// small system font.
struct StaticText {
  OSType signature;
  const char* key;
  bool small;
};
// Each entry is looked up with ID 0 under its signature. Entries whose control or string is
// missing are skipped, so this table lists what may be set, not what must exist.
constexpr StaticText kStaticTexts[] = {
    {FOUR_CHAR_CODE("pncp"), kPrinterNameCaption, false}, {FOUR_CHAR_CODE("pacp"), kPrinterAddressCaption, false},
    {FOUR_CHAR_CODE("pdcp"), kIPAddressCaption, true},    {FOUR_CHAR_CODE("ptit"), kEnterTwoWay, false},
    {FOUR_CHAR_CODE("pres"), kNoIPAddress, true},
};

// 0x200 is kAlertSmallExplanation. kAlertHideCancel (0x1) is clear, so the alert keeps its Cancel
// button, and that is what lets validateInput return -1.
constexpr UInt32 kAlertFlags = 0x202;  // explanation small, Cancel shown

// These are plain ASCII range tests, so any byte of 0x80 or above fails. That includes every byte
// of a non-ASCII character. For example, "printer-1.local" passes and "a_b" fails.
bool isAllowed(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A null field does nothing, and a null text is shown as empty. If the conversion to a CFString
// fails, an empty string is set instead. SetControlData takes the address of the CFStringRef, not
// the string itself, and Draw1Control redraws the field at once.
void setFieldText(ControlRef field, const char* text) {
  if (!field) return;
  CFOwned<CFStringRef> string(CFStringCreateWithCString(nullptr, text ? text : "", GetApplicationTextEncoding()));
  CFStringRef value = string ? string.get() : CFSTR("");
  SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof value, &value);
  Draw1Control(field);
}

}  // namespace

size_t CopyTwoWayText(char* out, const char* text) {
  if (!text) text = "";
  // WholeCharacters caps the length at 255 bytes without splitting a character in the application
  // encoding. For example, a 300-byte text copies at most 255 bytes, and the NUL lands at out[255]
  // at the latest.
  const size_t length = WholeCharacters(GetApplicationTextEncoding(), text, std::strlen(text), kTwoWayTextSize - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

UI_TwoWayCommDialog::UI_TwoWayCommDialog(WindowRef parent, const char* address, const char* printerName)
    : UI_DialogWait(parent) {
  // The copies are made before InitializeUI and are kept even when building fails; show() is what
  // writes them into the fields.
  CopyTwoWayText(mAddress, address);
  CopyTwoWayText(mPrinterName, printerName);
  mValid = InitializeUI();
}

UI_TwoWayCommDialog::~UI_TwoWayCommDialog() {
  // The handler is removed first. The interface file and the window are disposed of only if they
  // were created, because InitializeUI can stop after any step.
  removeEventHandler();
  if (mNib) DisposeNibReference(mNib);
  if (mWindow) DisposeWindow(mWindow);
}

bool UI_TwoWayCommDialog::InitializeUI() {
  CFBundleRef bundle = PDEBundle::GetBundle();
  // A window that already exists makes this return false, so the dialog cannot be built twice on
  // one object.
  if (!bundle || mWindow) return false;
  if (CreateNibReferenceWithCFBundle(bundle, CFStringMakeConstantString(kBidiNibFile), &mNib) != noErr) return false;
  if (CreateWindowFromNib(mNib, CFStringMakeConstantString(kTwoWayCommDialogName), &mWindow) != noErr) return false;
  setStandardButtonTitles();
  mAddressField = getControlByID(kAddressFieldID.signature, kAddressFieldID.id);
  mPrinterField = getControlByID(kPrinterFieldID.signature, kPrinterFieldID.id);
  if (!mAddressField || !mPrinterField) return false;
  CFOwned<CFStringRef> title(PDEBundle::GetLocalizedCFString(CFStringMakeConstantString(kTwoWayTitle)));
  // A missing localized title is not an error; the window keeps the title from the interface file.
  if (title) SetWindowTitleWithCFString(mWindow, title);
  if (installEventHandler(mWindow) != noErr) return false;
  setStaticTexts();
  return true;
}

void UI_TwoWayCommDialog::setStaticTexts() {
  for (const StaticText& entry : kStaticTexts) {
    ControlRef control = getControlByID(entry.signature, 0);
    CFOwned<CFStringRef> text(CopyBidiString(entry.key));
    if (!control || !text) continue;
    ControlUtils::SetControlTitle(control, text);
    if (entry.small) setFontInfo(control, systemFont, 11, -1);
  }
}

void UI_TwoWayCommDialog::show() {
  setPrinterField(mPrinterName);
  setServerNameField(mAddress);
  ActivateControl(mAddressField);
  SetKeyboardFocus(mWindow, mAddressField, kControlEditTextPart);
  UI_DialogWait::show();
}

OSType UI_TwoWayCommDialog::waitforResults(char* out) {
  // Both results are reset, so a result left over from an earlier run cannot be taken as this
  // run's answer.
  mResult = mDialogResult = 0;
  show();
  waitForUser();
  // mAddress holds what onOK read from the field. out is written only on OK, so a cancelled run
  // leaves the caller's buffer untouched.
  if (mResult == kDialogResultOK && out) CopyTwoWayText(out, mAddress);
  return mResult;
}

int UI_TwoWayCommDialog::validateInput() {
  char typed[kTwoWayTextSize];
  const char* message = kInvalidIPAddr;
  // An empty field beeps and reports the address as not configured. Any other text that fails
  // validateAddress gets the invalid-address message.
  if (getServerNameField(typed) == 0) {
    SysBeep(1);
    message = kIPNotConfigured;
  } else if (validateAddress(typed)) {
    return 1;
  }
  // TellUser takes over both strings from CopyBidiString and shows the alert with this dialog as
  // its parent.
  const OSType answer =
      UI_VEKAlert::TellUser(CopyBidiString(message), CopyBidiString(kPressOkay), kAlertFlags, mWindow, nullptr,
                            nullptr);
  return answer == kDialogResultCancel ? -1 : 0;
}

void UI_TwoWayCommDialog::onOK() {
  mDialogResult = kDialogResultOK;
  // The field is read into mAddress before the dialog ends, so waitforResults can copy it out
  // afterwards.
  getServerNameField(mAddress);
  endWith(kDialogResultOK);
}

void UI_TwoWayCommDialog::onCancel() {
  mDialogResult = kDialogResultCancel;
  endWith(kDialogResultCancel);
}

size_t UI_TwoWayCommDialog::getServerNameField(char* out) const {
  CFStringRef text = nullptr;
  // If the field is missing or its data cannot be read, text stays null. CFOwned releases the
  // string that GetControlData copied out.
  if (!mAddressField || GetControlData(mAddressField, kControlEntireControl, kControlEditTextCFStringTag,
                                       sizeof text, &text, nullptr) != noErr)
    text = nullptr;
  CFOwned<CFStringRef> owned(text);
  const CString typed(text);
  return CopyTwoWayText(out, typed);
}

bool UI_TwoWayCommDialog::validateAddress(const char* text) {
  // The loop accepts an empty text, so the empty case has to be caught by the length check in
  // validateInput.
  if (!text) return false;
  for (const char* p = text; *p; ++p)
    if (!isAllowed(static_cast<unsigned char>(*p))) return false;
  return true;
}

void UI_TwoWayCommDialog::setPrinterField(const char* text) { setFieldText(mPrinterField, text); }
void UI_TwoWayCommDialog::setServerNameField(const char* text) { setFieldText(mAddressField, text); }

// These change only the stored copies; they reach the fields on the next show().
void UI_TwoWayCommDialog::setAddress(const char* address) { CopyTwoWayText(mAddress, address); }
void UI_TwoWayCommDialog::setPrinterName(const char* name) { CopyTwoWayText(mPrinterName, name); }
