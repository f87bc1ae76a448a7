/*
 * Drives the expert-colour dialog over a list of expert items. initializeUI builds the window once
 * per valid state and reuses the interface file. setExpertColorItemsList decides between server
 * mode and local mode and reads special options and keyword spellings. InitializeUIFromPPD then
 * unbinds every control, binds titles and controls to the items and lays out the flow diagram.
 * show and showmodal first snapshot the items so that Cancel can restore them. processCommand
 * routes button and control commands, and OK and Cancel also close the window. The custom-RGB
 * dialog is created lazily. When the item list goes away in the middle of its modal loop, that
 * dialog is deleted only after the loop returns.
 */
#include "UI_ExpertColor.h"

#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "PigmoraBIDIItemList.h"
#include "PigmoraErrors.h"
#include "PigmoraItem.h"
#include "PigmoraItemList.h"
#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VEKPPD.h"
#include "ui/ControlUtils.h"
#include "ui/DialogStrings.h"
#include "ui/UI_VEKAlert.h"

// Set by each new dialog. A destructor clears it only while it still points at that dialog, so
// deleting an older dialog leaves a newer one in place.
UI_ExpertColor* gPGUI = nullptr;

namespace {

// The key of the generic error text, for a code without a text of its own,
// and the built-in text when the table lacks a usable one.
constexpr const char* kUnknownErrorKey = "PigmoraUnknownErr";
// This fallback has one %u placeholder, so FormatWithNumber accepts it. For example, code 42 with
// no text of its own gives "An unexpected error occurred (code 42)."
constexpr const char* kUnknownErrorFallback = "An unexpected error occurred (code %u).";
// How far the custom button moves down for the device-link texts.
constexpr SInt16 kCustomButtonShift = 12;
// The special option that hides the custom button.
constexpr const char* kHideCustomOption = "*QWHideClrCstm";

// Commands of check boxes and buttons whose value is read from the control itself rather than from
// a menu index; processCommand handles them before the generic pop-up case.
const UInt32 kCmdSpotColors = FOUR_CHAR_CODE("cmyk");
const UInt32 kCmdOverprint = FOUR_CHAR_CODE("ovrp");
const UInt32 kCmdPaperSim = FOUR_CHAR_CODE("simu");
const UInt32 kCmdBidi1 = FOUR_CHAR_CODE("bid1");
const UInt32 kCmdBidi2 = FOUR_CHAR_CODE("bid2");
const UInt32 kCmdBidi3 = FOUR_CHAR_CODE("bid3");
const UInt32 kCmdBidi4 = FOUR_CHAR_CODE("bid4");
const UInt32 kCmdBidiPaperSim = FOUR_CHAR_CODE("psim");

}  // namespace

UI_ExpertColor::UI_ExpertColor(WindowRef parent) : UI_PigmoraDialogBase(parent) {
  gPGUI = this;
  initializeUI();
}

UI_ExpertColor::~UI_ExpertColor() {
  closeWindow();
  // The draw procedure and the interface file outlive any single window, so they are freed only
  // here, after closeWindow.
  if (mArrowDrawProc) DisposeControlUserPaneDrawUPP(mArrowDrawProc);
  if (mNib) DisposeNibReference(mNib);
  if (gPGUI == this) gPGUI = nullptr;
}

// ---- The window --------------------------------------------------------------

uint32_t UI_ExpertColor::initializeUI() {
  // A valid window is reused as it is, so repeated calls from createPigmoraWindow rebuild nothing.
  if (mWindowValid && mWindow) return kPigmoraNoErr;
  if (!mParent) return kPigmoraWindowErr;
  CFBundleRef bundle = PDEBundle::GetBundle();
  if (!bundle) return kPigmoraNoBundleErr;
  // The interface file is opened once and kept across windows; only the window is created again on
  // each call.
  if (!mNib && CreateNibReferenceWithCFBundle(bundle, CFStringMakeConstantString(kPigmoraNibFile), &mNib) != noErr) {
    mNib = nullptr;
    return kPigmoraNIBErr;
  }
  if (CreateWindowFromNib(mNib, CFStringMakeConstantString(kPigmoraDialogName), &mWindow) != noErr) {
    mWindow = nullptr;
    return kPigmoraWindowErr;
  }
  forgetColumns();
  // A new window has its custom button where the interface file puts it.
  mCustomButtonMoved = false;
  setStandardButtonTitles();
  InitializeLineHandlers();
  installWindowHandler(WindowEventHandler);
  initializeStrings();
  mWindowValid = true;
  return kPigmoraNoErr;
}

void UI_ExpertColor::initializeStrings() {
  static const char* const kCaptions[] = {"RGB", "CMYK", "SPOT", "BLACK"};
  // The four captions take the consecutive IDs from kFirstCaptionID to kFirstCaptionID + 3, in the
  // order of kCaptions.
  for (SInt32 i = 0; i < 4; ++i) {
    CFOwned<CFStringRef> text(pigmora::CopyLocalizedString(kCaptions[i]));
    ControlRef caption = getControlByID(kPigmoraSignature, kFirstCaptionID + i);
    if (caption && text.get()) ControlUtils::SetControlTitle(caption, text.get());
  }
  if (ControlRef custom = getControlByID(kCustomButtonID.signature, kCustomButtonID.id)) {
    CFOwned<CFStringRef> title(pigmora::CopyLocalizedString(kCustomSetupTitle));
    if (title.get()) ControlUtils::SetControlTitle(custom, title.get());
    // The custom button is sized to its localized title and then made visible;
    // InitializeSpecialOptions can hide it again.
    ControlUtils::SizeControl(custom, mWindow, true);
    SetControlVisibility(custom, true, false);
  }
  CFOwned<CFStringRef> title(pigmora::CopyLocalizedString(kExpertColorTitle));
  if (title.get()) SetWindowTitleWithCFString(mWindow, title.get());
}

void UI_ExpertColor::setStandardButtonTitles() {
  if (ControlRef defaults = getControlByID(kDefaultsButtonID.signature, kDefaultsButtonID.id)) {
    CFOwned<CFStringRef> title(DialogStrings::GetDialogString(DialogStrings::kDefaultsTitle));
    if (title.get()) {
      ControlUtils::SetControlTitle(defaults, title.get());
      ControlUtils::SizeControl(defaults, mWindow, true);
    }
  }
  // The Defaults button is handled here before the base class titles the remaining standard
  // buttons.
  UI_PigmoraDialogBase::setStandardButtonTitles();
}

uint32_t UI_ExpertColor::createPigmoraWindow() {
  const uint32_t result = initializeUI();
  if (result != kPigmoraNoErr) {
    // A failure to build the window beeps and returns its code without binding anything.
    SysBeep(30);
    return result;
  }
  installWindowHandler(WindowEventHandler);
  // The window is rebuilt after each close, so the items are bound again on every show.
  return InitializeUIFromPPD();
}

void UI_ExpertColor::closeWindow() {
  // The handler is removed and the custom-RGB dialog is dropped before the window is disposed,
  // because that dialog uses this window as its parent.
  removeEventHandler();
  resetUI();
  if (mWindow) DisposeWindow(mWindow);
  mWindow = nullptr;
  mWindowValid = false;
  // The moved custom button goes with its window.
  mCustomButtonMoved = false;
  mLineRects.reset();
  mClicked = nullptr;
  mClickedItem = nullptr;
}

void UI_ExpertColor::resetUI() {
  // The custom-RGB dialog may be in its modal loop below this call (an
  // event dispatched inside it): it is ended and deleted once that loop
  // has returned.
  if (mCustomRGB && mCustomRGB->inModalLoop()) {
    mCustomRGB->abandon();
    mDropCustomRGB = true;
  } else {
    // Outside a modal loop the custom-RGB dialog can be deleted at once.
    mCustomRGB.reset();
  }
}

void UI_ExpertColor::show() {
  // Nothing is shown while a fetch has dropped the list or the binding failed; a window that is
  // already visible is left alone.
  if (!mItemsCurrent || !mItemList) return;
  if (mWindow && IsWindowVisible(mWindow)) return;
  // The snapshot is taken before the window is bound, and onCancel restores it through
  // restoreSettings.
  mItemList->saveSettings();
  if (createPigmoraWindow() != kPigmoraNoErr) return;
  UI_PigmoraDialogBase::show();
}

// Unlike show, showmodal does not require the items to be current; it only needs a list.
void UI_ExpertColor::showmodal() {
  if (!mItemList) return;
  if (mWindow && IsWindowVisible(mWindow)) return;
  mItemList->saveSettings();
  if (createPigmoraWindow() != kPigmoraNoErr) return;
  // With a print-dialog window the dialog is a sheet of it; without one it is shown as a plain
  // window.
  if (mParent)
    ShowSheetWindow(mWindow, mParent);
  else
    UI_PigmoraDialogBase::show();
  waitForResponse();
}

void UI_ExpertColor::onOK() {
  hide();
  endModalLoop();
}

void UI_ExpertColor::onCancel() {
  hide();
  restoreSettings();
  endModalLoop();
}

void UI_ExpertColor::onRevert() { setExpertColorDefaults(); }

// ---- Items ---------------------------------------------------------------------

uint32_t UI_ExpertColor::setExpertColorFeatures(ExpertColorFeatures* features) {
  // The features are kept even when null, and in that case the previous item list stays bound.
  mFeatures = features;
  if (!features) return kPigmoraNoErr;
  // This runs with the server mode of the previous list; InitializeUIFromPPD runs it again once
  // mServerMode matches the new list.
  InitializeDeviceLink();
  return setExpertColorItemsList(features->getExpertColorFeatures());
}

uint32_t UI_ExpertColor::setExpertColorItemsList(PigmoraItemList* list) {
  mItemList = list;
  if (!list) return kPigmoraNoErr;
  // The server-fed kind is tested first, so a list that matches both kinds counts as server mode.
  if (dynamic_cast<PigmoraBIDIItemList*>(list)) {
    mServerMode = true;
  } else if (dynamic_cast<PigmoraPPDItemList*>(list)) {
    mServerMode = false;
  } else {
    // A list of any other kind is dropped and 15 is returned; mServerMode keeps its previous
    // value.
    mItemList = nullptr;
    mItemsCurrent = false;
    return kPigmoraInvalidItemsListErr;
  }
  InitializeSpecialOptions();
  InitializeSpecialKeywords();
  return InitializeUIFromPPD();
}

void UI_ExpertColor::resetExpertColorItemsList() {
  mItemsCurrent = false;
  // The fetch deletes the items: nothing of this dialog may point at them.
  if (mWindow && IsWindowVisible(mWindow)) {
    // The window is hidden and any modal loop is ended, and only then is the window disposed.
    hide();
    endModalLoop();
    closeWindow();
  } else {
    // Without a shown window, the controls are still unbound so that none of them refers to the
    // deleted items.
    resetUI();
    resetControls();
  }
  mItemList = nullptr;
}

void UI_ExpertColor::InitializeSpecialOptions() {
  mCustomButtonHidden = false;
  // The option comes only from a PPD list. In server mode the chain stops at null, so the custom
  // button stays shown.
  auto* ppdList = dynamic_cast<PigmoraPPDItemList*>(mItemList);
  VEKPPD* model = ppdList ? ppdList->getModel() : nullptr;
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  PPDXSpecialOption* option = controls ? controls->FindSpecialOption(kHideCustomOption, true) : nullptr;
  // Only a value of "True", in any letter case, hides the button; any other value or no value
  // shows it.
  if (option && option->GetValue()) mCustomButtonHidden = pigmora::EqualNoCase(*option->GetValue(), "True");
  if (ControlRef custom = getControlByID(kCustomButtonID.signature, kCustomButtonID.id))
    SetControlVisibility(custom, !mCustomButtonHidden, false);
}

void UI_ExpertColor::InitializeSpecialKeywords() {
  struct Spelling {
    char* field;
    int options[2];  // the items looked in, in order; 0 for none
    const char* first;
    const char* second;
  };
  // Text only and text and graphics are the overprint style's buttons;
  // the overprint control may spell them too.
  const Spelling spellings[] = {
      {mSepOutKeyword, {kRGBSepIndex, 0}, "SEPOUT", "Output"},
      {mSepSimKeyword, {kRGBSepIndex, 0}, "SEPSIM", "Simulation"},
      {mFastKeyword, {kSimSpeedIndex, 0}, "FAST", "Quick"},
      {mBetterKeyword, {kSimSpeedIndex, 0}, "BETR", "FullSource"},
      {mFullOutputKeyword, {kSimSpeedIndex, 0}, "S4X4", "FullOutput"},
      {mTextOnlyKeyword, {kBlkOvpStyleIndex, kBlkOvpCtrlIndex}, "TEXTONLY", "TextOnly"},
      {mTextGraphicsKeyword, {kBlkOvpStyleIndex, kBlkOvpCtrlIndex}, "TEXTGRAPHICS", "TextGraphics"},
  };
  // For each field, the items are tried in order, and in each item the first spelling is tried
  // before the second. The field stays empty when neither item has either spelling. For example,
  // if the overprint style item lacks both TEXTONLY and TextOnly, the overprint control item is
  // searched next.
  for (const Spelling& s : spellings) {
    s.field[0] = '\0';
    for (int k : s.options) {
      PigmoraItem* item = k ? itemOf(k) : nullptr;
      if (!item) continue;
      // Every keyword field is 256 bytes, so the size of one field bounds the copy into any of
      // them.
      if (findItemKeyword(item, s.first, s.field, sizeof mSepOutKeyword) ||
          findItemKeyword(item, s.second, s.field, sizeof mSepOutKeyword))
        break;
    }
  }
}

void UI_ExpertColor::InitializeDeviceLink() {
  // Device links exist only in server mode; their names are cleared so the bindings can fill them
  // again.
  const bool links = mServerMode && IsDeviceLinkEnabled();
  if (links) {
    mCMYKDeviceLink[0] = '\0';
    mRGBDeviceLink[0] = '\0';
  }
  ControlRef custom = getControlByID(kCustomButtonID.signature, kCustomButtonID.id);
  // The shift is applied only when the wanted state differs from mCustomButtonMoved. For example,
  // with links on and the button unmoved, it moves down 12 and is marked as moved, and a second
  // call with links on leaves it where it is. With links off, it moves back up 12.
  if (!custom || links == mCustomButtonMoved) return;
  const SInt16 shift = links ? kCustomButtonShift : SInt16(-kCustomButtonShift);
  Rect bounds{};
  GetControlBounds(custom, &bounds);
  bounds.top = SInt16(bounds.top + shift);
  bounds.bottom = SInt16(bounds.bottom + shift);
  SetControlBounds(custom, &bounds);
  mCustomButtonMoved = links;
}

void UI_ExpertColor::resetControls() {
  mClicked = nullptr;
  mClickedItem = nullptr;
  auto release = [](ControlRef control) {
    if (!control) return;
    SetControlReference(control, nullptr);
    SetControlVisibility(control, false, false);
  };
  // Option rows are numbered upward from 1 until the first missing 'PGMA' control, and each row's
  // title is released with its control.
  for (SInt32 k = 1;; ++k) {
    ControlRef control = getControlByID(kPigmoraSignature, 200 + k);
    if (!control) break;
    release(control);
    release(getControlByID(kPigmoraSignature, 100 + k));
  }
  // The server-mode controls run from 'BIDI' 203 to 'BIDI' 211.
  for (SInt32 k = 3; k <= 11; ++k) release(getControlByID(kBidiSignature, 200 + k));
  // The device-link texts show only for the list that found a link.
  release(getControlByID(kRGBDeviceLinkTextID.signature, kRGBDeviceLinkTextID.id));
  release(getControlByID(kCMYKDeviceLinkTextID.signature, kCMYKDeviceLinkTextID.id));
}

uint32_t UI_ExpertColor::InitializeUIFromPPD() {
  // mItemsPresent becomes true again only when at least one item binds.
  mItemsPresent = false;
  // The paths' states come from the options bound below, not from an
  // earlier list.
  mSpotColorsOn = mPureBlackOn = mBlackOverprintOn = mOverprintOn = mOverprintControlOn = mRGBSourceNone = false;
  mRGBSimulationPath = mRGBOutputPath = true;
  mCMYKDeviceLink[0] = mRGBDeviceLink[0] = '\0';
  resetControls();
  // An empty list leaves the items not current, so show does nothing, and the result is 6.
  if (!mItemList || !mItemList->firstItem()) {
    mItemsCurrent = false;
    return kPigmoraNotSupportedErr;
  }
  InitializeDeviceLink();
  bool bound = false;
  for (PigmoraItem* item = mItemList->firstItem(); item; item = item->next()) {
    const int k = item->getKeywordIndex();
    // Items outside the expert keyword range 1 to kLastExpertIndex have no row and are skipped.
    if (k < 1 || k > kLastExpertIndex) continue;
    bound = true;
    ControlRef title = getPigmoraUITitle(k);
    if (title) {
      // Titles get size 11 with the other font settings 0, before the item's title is set on them.
      setPigmoraControlFontInfo(title, 0, 11, 0);
      setPigmoraControlTitle(title, item);
    }
    ControlRef control = getPigmoraUIControl(k);
    if (!control) continue;
    setPigmoraControlData(control, item);
    // A check box shows the option's name itself: its title above would
    // say it twice.
    if (title && title != control && kindOf(control) == kControlKindCheckBox) SetControlVisibility(title, false, false);
  }
  // The overprint controls are placed even when nothing bound, so the controls always have their
  // proper positions.
  placeOverprintControls();
  // The list is current whether or not the window is there to show it:
  // the next show builds the window and binds it again.
  if (!bound) {
    mItemsCurrent = false;
    return kPigmoraNotSupportedErr;
  }
  mItemsPresent = true;
  // Values go into the controls only after every control is bound. The boundItem test skips an
  // item whose control was taken over by a later item with the same keyword index, so only the
  // item shown sets that control.
  for (PigmoraItem* item = mItemList->firstItem(); item; item = item->next()) {
    const int k = item->getKeywordIndex();
    if (k < 1 || k > kLastExpertIndex) continue;
    ControlRef control = getPigmoraUIControl(k);
    if (!control || boundItem(control) != item) continue;
    setPigmoraControl(control, item, item->getValue());
    initializeUIControl(item, control);
  }
  // The layout runs after all values are in place, because it depends on which options are shown
  // and on the path flags those values set.
  adjustHiddenControls();
  updateOverprintStyle();
  mItemsCurrent = true;
  return kPigmoraNoErr;
}

PigmoraItem* UI_ExpertColor::itemOf(int k) const {
  if (!mItemList || k < 1 || k > kLastExpertIndex) return nullptr;
  return mItemList->findByKeyword(gPigmoraKeywords[k]);
}

ControlRef UI_ExpertColor::getPigmoraUIControl(int k) const {
  // In server mode a 'BIDI' control takes the place of the 'PGMA' one when the window has it;
  // otherwise the 'PGMA' control is used.
  if (mServerMode)
    if (ControlRef control = getControlByID(kBidiSignature, 200 + k)) return control;
  return getControlByID(kPigmoraSignature, 200 + k);
}

ControlRef UI_ExpertColor::getPigmoraUITitle(int k) const {
  // Pure black always uses its 'PGMA' title. In server mode the overprint control does too, and
  // any other option's 'BIDI' control serves as its own title.
  if (k == kPureBlackIndex) return getControlByID(kPigmoraSignature, 100 + k);
  if (mServerMode) {
    if (k == kBlkOvpCtrlIndex) return getControlByID(kPigmoraSignature, 100 + k);
    if (ControlRef control = getControlByID(kBidiSignature, 200 + k)) return control;
  }
  return getControlByID(kPigmoraSignature, 100 + k);
}

// ---- Defaults, snapshot and the controls ---------------------------------------

void UI_ExpertColor::setExpertColorDefaults() {
  if (!mItemList) return;
  mItemList->setToDefaults();
  // The custom-RGB dialog only changes its kept values and its controls here, since the list has
  // already set the items themselves to their defaults.
  if (mCustomRGB) mCustomRGB->restoreDefaults();
  syncFeatureSettingsToUI();
}

void UI_ExpertColor::restoreSettings() {
  if (!mItemList) return;
  revertUserSettings();
  if (mCustomRGB) mCustomRGB->revertUserSettings();
  syncFeatureSettingsToUI();
}

bool UI_ExpertColor::revertUserSettings() { return mItemList && mItemList->restoreSettings(); }

bool UI_ExpertColor::syncFeatureSettingsToUI() {
  if (!mItemList) return false;
  for (PigmoraItem* item = mItemList->firstItem(); item; item = item->next())
    setUIControlToValue(item, item->getValue());
  return true;
}

void UI_ExpertColor::setUIControlToValue(PigmoraItem* item, uint32_t value) {
  if (!item) return;
  // The row is found from the item's feature keyword, and k < 1 means that keyword is not an
  // expert option.
  const int k = ExpertColorKeywords::findPigmoraKeywordIdx(item->getFeatureKeyword());
  // The value is stored in the item even when there is no window or no row for it.
  item->setValue(value);
  if (!mWindow || k < 1) return;
  ControlRef control = getPigmoraUIControl(k);
  // Only the control that shows this item: another item of the same option
  // keeps its control.
  if (control && boundItem(control) == item) setPigmoraControl(control, item, value);
}

void UI_ExpertColor::setUIControlOnOff(int k, bool on) {
  PigmoraItem* item = itemOf(k);
  if (!item) return;
  // A position of 0 means the item has no matching on or off choice, and then nothing changes.
  if (const uint32_t position = item->getOnOffValue(on)) setUIControlToValue(item, position);
}

void UI_ExpertColor::EnableUIControl(int k) { setUIControlEnabled(k, true); }

void UI_ExpertColor::DisableUIControl(int k) { setUIControlEnabled(k, false); }

void UI_ExpertColor::setUIControlEnabled(int k, bool on) {
  // A server-mode control that titles itself may still have the title
  // {'PGMA', 100 + k} above it (radio groups): the title follows.
  ControlRef title = getControlByID(kPigmoraSignature, 100 + k);
  // The control, its title and the 'PGMA' title are each switched; in server mode the first two
  // can be the same control.
  for (ControlRef control : {getPigmoraUIControl(k), getPigmoraUITitle(k), title})
    if (control) on ? EnableControl(control) : DisableControl(control);
  ControlRef control = getPigmoraUIControl(k);
  // The item bound to the control is marked first; when no item is bound, the list is searched by
  // keyword.
  PigmoraItem* item = control ? boundItem(control) : nullptr;
  if (!item) item = itemOf(k);
  if (item) on ? item->setFeatureEnabled() : item->setFeatureDisabled();
}

void UI_ExpertColor::enableRGBCustomSettings(bool on) {
  for (int k : {kRGBOtherGammaIndex, kRGBOtherWtPtIndex, kRGBOtherPhosIndex}) {
    PigmoraItem* item = itemOf(k);
    if (!item) continue;
    // Enabling keeps the current value, while disabling also returns the item and its control to
    // the default.
    if (on) {
      item->setFeatureEnabled();
    } else {
      item->setFeatureDisabled();
      setUIControlToValue(item, item->getDefaultValue());
    }
  }
}

bool UI_ExpertColor::ShowCustomRGBDialog() {
  // Created on first use with this dialog's interface file, and with the current window as its
  // parent.
  if (!mCustomRGB) mCustomRGB = std::make_unique<UI_CustomRGBDialog>(mNib, this, mWindow);
  if (!mCustomRGB->isInitialised()) return false;
  // Returns when the custom-RGB dialog's modal loop ends, either by OK or Cancel or by abandon
  // through resetUI.
  mCustomRGB->show();
  const bool ok = mCustomRGB->result() == 1;
  // Set by resetUI during the loop; the dialog can be deleted only now that its show has returned.
  if (mDropCustomRGB) {
    mCustomRGB.reset();
    mDropCustomRGB = false;
  }
  return ok;
}

CFStringRef UI_ExpertColor::ErrorExplanation(uint32_t code) {
  if (code == kPigmoraNoErr) return nullptr;
  // A code that has a text of its own returns that text directly and is not formatted.
  if (CFStringRef text = PigmoraErrors::PigmoraErrorString(code)) return text;
  // CFOwned releases the looked-up format, and FormatWithNumber falls back to the built-in text
  // when the table's format is missing or unusable.
  CFOwned<CFStringRef> format(pigmora::CopyLocalizedString(kUnknownErrorKey));
  return pigmora::FormatWithNumber(format.get(), kUnknownErrorFallback, code);
}

bool UI_ExpertColor::handlePigmoraError(uint32_t code) {
  if (code == kPigmoraNoErr) return false;
  CFStringRef explanation = ErrorExplanation(code);
  if (!explanation) return true;
  // The alert shows the server error text as its message and the code's explanation below it.
  CFStringRef message = PigmoraErrors::PigmoraErrorString(kPigmoraServerErr);
  UI_VEKAlert::TellUser(message, explanation, kAlertHideCancel | kAlertSmallExplanation, mParent, nullptr, nullptr);
  return true;
}

// ---- Events ----------------------------------------------------------------------

OSStatus UI_ExpertColor::WindowEventHandler(EventHandlerCallRef, EventRef event, void* dialog) {
  return dialog ? static_cast<UI_ExpertColor*>(dialog)->handleWindowEvent(event) : OSStatus(eventNotHandledErr);
}

OSStatus UI_ExpertColor::processCommand(const HICommand& command) {
  switch (command.commandID) {
    case kHICommandOK:
      onOK();
      // The window is closed after the result is applied, and the next show builds it again.
      closeWindow();
      return noErr;
    case kHICommandCancel:
      onCancel();
      closeWindow();
      return noErr;
    case kCmdRevert:
      onRevert();
      return noErr;
    case kCmdCustom:
      ShowCustomRGBDialog();
      return noErr;
    default:
      break;
  }
  const UInt32 id = command.commandID;
  if (id == kCmdSpotColors || id == kCmdOverprint || id == kCmdPaperSim) {
    // These commands need no menu index, so 0 is passed and the value comes from the clicked
    // control.
    setPPDFromControl(mClicked, mClickedItem, 0);
    return noErr;
  }
  if (id == kCmdBidi1 || id == kCmdBidi2 || id == kCmdBidi3 || id == kCmdBidi4 || id == kCmdBidiPaperSim) {
    // The server-mode buttons pass the clicked control's current value as the choice.
    if (mClicked) setPPDFromControl(mClicked, mClickedItem, uint32_t(GetControl32BitValue(mClicked)));
    return noErr;
  }
  // Any other command from a control is a pop-up choice, and its menu index is the value;
  // eventNotHandledErr passes the event on.
  if (command.attributes & kHICommandFromControl)
    setPPDFromControl(mClicked, mClickedItem, command.menu.menuItemIndex);
  return eventNotHandledErr;
}
