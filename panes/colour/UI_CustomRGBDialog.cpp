/*
 * Runs a modal dialog that edits two expert items, gamma and white point, each shown as a title
 * and a control in its own row. The constructor builds the window and calls Initialize, which
 * hides every row, finds the two items in the expert dialog's list, binds the rows of those found
 * and installs the event handler. show keeps the items' current values, puts them into the
 * controls and waits in the modal loop. The handler sends OK and Cancel through processCommand,
 * and Cancel writes the kept values back. abandon lets go of the items before the expert dialog
 * drops its list.
 */
#include "UI_CustomRGBDialog.h"

#include "PigmoraItem.h"
#include "PigmoraItemList.h"
#include "UI_ExpertColor.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"

namespace {

// Control IDs under 'RGBs': a row's title is 100 plus its row number and its control is 200 plus
// the same row number.
constexpr SInt32 kGammaTitle = 101, kGammaControl = 201;
constexpr SInt32 kWhitePointTitle = 102, kWhitePointControl = 202;
constexpr SInt32 kUnusedTitle = 103, kUnusedControl = 203;

}  // namespace

UI_CustomRGBDialog::UI_CustomRGBDialog(IBNibRef interfaceFile, UI_ExpertColor* expert, WindowRef parent)
    : UI_PigmoraDialogBase(parent), mNib(interfaceFile), mExpert(expert) {
  // Without an interface file or an expert dialog, no window is made and Initialize never runs, so
  // isInitialised stays false and show does nothing.
  if (!mNib || !mExpert) return;
  if (CreateWindowFromNib(mNib, CFStringMakeConstantString(kCustomRGBDialogName), &mWindow) != noErr) {
    mWindow = nullptr;
    return;
  }
  setStandardButtonTitles();
  // CFOwned releases the localized title when it leaves scope; with no title, the window keeps the
  // title from the interface file.
  CFOwned<CFStringRef> title(PDEBundle::GetLocalizedCFString(CFStringMakeConstantString(kCustomRGBTitle)));
  if (title.get()) SetWindowTitleWithCFString(mWindow, title.get());
  Initialize();
}

UI_CustomRGBDialog::~UI_CustomRGBDialog() { removeEventHandler(); }

bool UI_CustomRGBDialog::Initialize() {
  verifyRGBControl();
  if (installWindowHandler(CustomRGBDialogEventHandler) != noErr) return false;
  mInitialised = true;
  return true;
}

void UI_CustomRGBDialog::hideControls() {
  // Each control is unbound from its item and then hidden, so the row's control no longer refers
  // to the item.
  for (SInt32 id : {kGammaControl, kGammaTitle, kWhitePointControl, kWhitePointTitle, kUnusedControl, kUnusedTitle})
    if (ControlRef control = getControlByID(kCustomRGBSignature, id)) {
      SetControlReference(control, nullptr);
      SetControlVisibility(control, false, false);
    }
}

void UI_CustomRGBDialog::verifyRGBControl() {
  hideControls();
  installWindowHandler(CustomRGBDialogEventHandler);
  PigmoraItemList* list = mExpert ? mExpert->itemList() : nullptr;
  // Null when the expert dialog has no list or the list lacks the keyword; that row stays hidden.
  mGamma = list ? list->findByKeyword(gPigmoraKeywords[kRGBOtherGammaIndex]) : nullptr;
  mWhitePoint = list ? list->findByKeyword(gPigmoraKeywords[kRGBOtherWtPtIndex]) : nullptr;
  const struct {
    PigmoraItem* item;
    SInt32 title, control;
  } rows[] = {{mGamma, kGammaTitle, kGammaControl}, {mWhitePoint, kWhitePointTitle, kWhitePointControl}};
  for (const auto& row : rows) {
    if (!row.item) continue;
    if (ControlRef title = getControlByID(kCustomRGBSignature, row.title)) setPigmoraControlTitle(title, row.item);
    if (ControlRef control = getControlByID(kCustomRGBSignature, row.control))
      setPigmoraControlData(control, row.item);
  }
}

void UI_CustomRGBDialog::show() {
  if (!mInitialised) return;
  // These are the values at the moment of showing, and onCancel writes them back. An absent item
  // keeps 0, and setRow then skips that row.
  mSavedGamma = uint16_t(mGamma ? mGamma->getValue() : 0);
  mSavedWhitePoint = uint16_t(mWhitePoint ? mWhitePoint->getValue() : 0);
  revertUserSettings();
  UI_PigmoraDialogBase::show();
  // Returns only after onOK or onCancel ends the modal loop.
  waitForResponse();
}

void UI_CustomRGBDialog::onOK() {
  hide();
  mResult = 1;
  endModalLoop();
}

void UI_CustomRGBDialog::onCancel() {
  hide();
  if (mGamma) mGamma->setValue(mSavedGamma);
  if (mWhitePoint) mWhitePoint->setValue(mSavedWhitePoint);
  // The items get their values back first, and then the controls are set to match them.
  revertUserSettings();
  mResult = 0;
  endModalLoop();
}

void UI_CustomRGBDialog::setRow(PigmoraItem* item, SInt32 controlID, uint32_t value) {
  if (item) setPigmoraControl(getControlByID(kCustomRGBSignature, controlID), item, value);
}

bool UI_CustomRGBDialog::revertUserSettings() {
  setRow(mGamma, kGammaControl, mSavedGamma);
  setRow(mWhitePoint, kWhitePointControl, mSavedWhitePoint);
  return true;
}

bool UI_CustomRGBDialog::restoreDefaults() {
  if (mGamma) mSavedGamma = uint16_t(mGamma->getDefaultValue());
  if (mWhitePoint) mSavedWhitePoint = uint16_t(mWhitePoint->getDefaultValue());
  return revertUserSettings();
}

void UI_CustomRGBDialog::abandon() {
  // Cancel runs while the items still exist so their values are put back; only after that are the
  // pointers cleared.
  if (inModalLoop()) onCancel();
  mGamma = mWhitePoint = nullptr;
  mClicked = nullptr;
  mClickedItem = nullptr;
  hideControls();
}

OSStatus UI_CustomRGBDialog::CustomRGBDialogEventHandler(EventHandlerCallRef, EventRef event, void* dialog) {
  return dialog ? static_cast<UI_CustomRGBDialog*>(dialog)->handleWindowEvent(event) : OSStatus(eventNotHandledErr);
}

OSStatus UI_CustomRGBDialog::processCommand(const HICommand& command) {
  switch (command.commandID) {
    case kHICommandOK:
      onOK();
      return noErr;
    case kHICommandCancel:
      onCancel();
      return noErr;
    default:
      // Any other command from a control is a choice in a row's pop-up: the clicked control's item
      // takes the chosen menu index, and eventNotHandledErr passes the event on.
      if (command.attributes & kHICommandFromControl)
        setPPDFromControl(mClicked, mClickedItem, command.menu.menuItemIndex);
      return eventNotHandledErr;
  }
}
