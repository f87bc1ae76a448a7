/*
 * Holds the machinery the two colour dialogs share. The helpers look up an item's options by
 * keyword, counting positions from 1 in the item's keyword walk. The window methods show and hide
 * the dialog as a sheet or a plain window and run an application-modal loop that onOK and onCancel
 * end. One window handler records clicked controls and passes commands to processCommand. The
 * binding methods dispatch on the control kind. setPigmoraControlData fills a control from its
 * item. setPigmoraControl shows a value. setPPDFromControl writes the control's state back. Both
 * of the last two finish with the subclass's updateUIControl.
 */
#include "UI_PigmoraDialogBase.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "PigmoraItem.h"
#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "ui/ControlUtils.h"
#include "ui/UI_DialogWait.h"

const char* const gTitleTermination = ":";

namespace {

constexpr size_t kTextSize = 256;

// The position (from 1) of the option whose keyword equals keyword,
// ignoring case; out receives its keyword as the item spells it, or its
// display name.
uint32_t findOption(PigmoraItem* item, const char* keyword, char* out, size_t size, bool displayName) {
  if (!item || !keyword) return 0;
  char spelled[kTextSize] = "";
  char name[kTextSize] = "";
  // Positions follow the keyword walk: with keywords "Off", "On", the keyword "on" is found at
  // position 2. Position 0 means not found.
  uint32_t position = 1;
  for (const char* k = item->getFirstKeyword(spelled, name, sizeof spelled); k;
       k = item->getNextKeyword(spelled, name, sizeof spelled), ++position) {
    if (!pigmora::EqualNoCase(k, keyword)) continue;
    if (out) pigmora::CopyInto(out, size, displayName ? name : k);
    return position;
  }
  return 0;
}

intptr_t referenceOf(ControlRef control) {
  return control ? reinterpret_cast<intptr_t>(GetControlReference(control)) : 0;
}

ControlRef subControl(ControlRef group, SInt32 index) {
  ControlRef sub = nullptr;
  // GetIndexedSubControl takes a UInt16 index from 1, so indexes outside 1 to 65535 give null
  // rather than a wrapped index.
  if (!group || index < 1 || index > 0xFFFF || GetIndexedSubControl(group, UInt16(index), &sub) != noErr)
    return nullptr;
  return sub;
}

}  // namespace

UI_PigmoraDialogBase::UI_PigmoraDialogBase(WindowRef parent) : mParent(parent) {}

UI_PigmoraDialogBase::~UI_PigmoraDialogBase() {
  removeEventHandler();
  if (mWindow) DisposeWindow(mWindow);
}

OSType UI_PigmoraDialogBase::kindOf(ControlRef control) {
  ControlKind kind{};
  return control && GetControlKind(control, &kind) == noErr ? kind.kind : 0;
}

PigmoraItem* UI_PigmoraDialogBase::boundItem(ControlRef control) {
  return control ? static_cast<PigmoraItem*>(GetControlReference(control)) : nullptr;
}

// ---- The window ----------------------------------------------------------------

void UI_PigmoraDialogBase::show() {
  if (!mWindow) return;
  // A sheet without a parent is shown as an ordinary window below.
  if (isSheet(mWindow) && mParent) {
    ShowSheetWindow(mWindow, mParent);
    return;
  }
  SelectWindow(mWindow);
  ShowWindow(mWindow);
}

void UI_PigmoraDialogBase::hide() {
  if (!mWindow) return;
  // Tested by the sheet's parent, not isSheet, so only a window actually shown as a sheet is
  // hidden as one.
  if (GetSheetWindowParent(mWindow)) {
    HideSheetWindow(mWindow);
    return;
  }
  HideWindow(mWindow);
  if (mParent) SelectWindow(mParent);
}

OSStatus UI_PigmoraDialogBase::waitForResponse() {
  // The flag lets endModalLoop quit only a loop that is running; onOK or onCancel outside the loop
  // do nothing.
  mInModalLoop = true;
  const OSStatus status = RunAppModalLoopForWindow(mWindow);
  mInModalLoop = false;
  return status;
}

void UI_PigmoraDialogBase::endModalLoop() {
  if (mInModalLoop) QuitAppModalLoopForWindow(mWindow);
}

void UI_PigmoraDialogBase::onOK() { endModalLoop(); }
void UI_PigmoraDialogBase::onCancel() { endModalLoop(); }

OSStatus UI_PigmoraDialogBase::installWindowHandler(EventHandlerProcPtr proc) {
  if (!mWindow) return paramErr;
  // A second install on the same window returns noErr without adding a handler, so each event
  // reaches the dialog once.
  if (mEventHandler) return noErr;
  // The UPP is made once and reused; removeEventHandler disposes of it.
  if (!mHandlerUPP) mHandlerUPP = NewEventHandlerUPP(proc);
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerUPP, GetEventTypeCount(kUIEventsSpec),
                             kUIEventsSpec, this, &mEventHandler);
}

OSStatus UI_PigmoraDialogBase::handleWindowEvent(EventRef event) {
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlClick) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    if (!control) return noErr;
    // Remembered for the command that the tracked click produces; processCommand can read it from
    // mClicked and mClickedItem.
    mClicked = control;
    mClickedItem = boundItem(control);
    // Not handled, so the platform goes on to track the click and send the control's command.
    return eventNotHandledErr;
  }
  HICommand command{};
  if (eventClass != kEventClassCommand || kind != kEventCommandProcess ||
      GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
          noErr)
    return eventNotHandledErr;
  return processCommand(command);
}

void UI_PigmoraDialogBase::removeEventHandler() {
  if (mEventHandler) RemoveEventHandler(mEventHandler);
  // Both fields are cleared, so a second call, as from the destructor, does nothing.
  mEventHandler = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
}

void UI_PigmoraDialogBase::setStandardButtonTitles() { SetStandardButtonTitles(mWindow); }

ControlRef UI_PigmoraDialogBase::getControlByID(OSType signature, SInt32 id) const {
  const ControlID controlID = {signature, id};
  ControlRef control = nullptr;
  if (!mWindow || GetControlByID(mWindow, &controlID, &control) != noErr) return nullptr;
  return control;
}

void UI_PigmoraDialogBase::DrawControlByID(OSType signature, SInt32 id) const {
  if (ControlRef control = getControlByID(signature, id)) Draw1Control(control);
}

// ---- Items and keywords ------------------------------------------------------------

bool UI_PigmoraDialogBase::checkForBooleanValue(const char* text, bool on) {
  return on ? pigmora::EqualNoCase(text, "On") || pigmora::EqualNoCase(text, "True")
            : pigmora::EqualNoCase(text, "Off") || pigmora::EqualNoCase(text, "False");
}

uint32_t UI_PigmoraDialogBase::setByValueKeyword(PigmoraItem* item, const char* keyword) {
  const uint32_t position = findOption(item, keyword, nullptr, 0, false);
  if (position) item->setValue(position);
  return position;
}

bool UI_PigmoraDialogBase::setPPDControlOnOff(PigmoraItem* item, bool on) {
  const uint32_t position = item ? item->getOnOffValue(on) : 0;
  if (position) item->setValue(position);
  return position != 0;
}

size_t UI_PigmoraDialogBase::getIndKeyword(PigmoraItem* item, char* buffer, size_t size, int32_t index) {
  const char* keyword = item ? item->getNthKeyword(index) : nullptr;
  if (!keyword) return 0;
  pigmora::CopyInto(buffer, size, keyword);
  // With a buffer, the length of the copy is returned, which may be shorter than the keyword;
  // without one, the keyword's own length is returned.
  return buffer && size ? std::strlen(buffer) : std::strlen(keyword);
}

uint32_t UI_PigmoraDialogBase::findItemKeyword(PigmoraItem* item, const char* keyword, char* buffer, size_t size) {
  return findOption(item, keyword, buffer, size, false);
}

uint32_t UI_PigmoraDialogBase::getDisplayNameFromKeyword(PigmoraItem* item, const char* keyword, char* buffer,
                                                         size_t size) {
  return findOption(item, keyword, buffer, size, true);
}

// ---- Binding controls ------------------------------------------------------------

void UI_PigmoraDialogBase::fillPopup(PigmoraItem* item, ControlRef control) {
  MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
  if (!item || !menu) return;
  // Hidden while the menu is rebuilt, and redrawn once when shown again.
  SetControlVisibility(control, false, false);
  resetMenu(menu);
  SInt32 count = 0;
  for (const char* name = item->getFirstItem(); name && *name; name = item->getNextItem()) {
    CFOwned<CFStringRef> text(pigmora::CreateString(name));
    // On a failed string or append the walk stops, and the maximum counts only the entries
    // actually added.
    if (!text.get() || AppendMenuItemTextWithCFString(menu, text.get(), 0, 0, nullptr) != noErr) break;
    ++count;
  }
  SetControl32BitMaximum(control, count);
  SetControlVisibility(control, true, true);
}

void UI_PigmoraDialogBase::setCheckbox(PigmoraItem* item, ControlRef control, uint32_t value) {
  if (!item || !control) return;
  SetControlReference(control, item);
  const char* keyword = nullptr;
  if (value > 0) {
    keyword = item->getFirstKeyword(nullptr, nullptr, 0);
    // Steps to the value-th keyword. If the item runs out, the last keyword is used: value 3 with
    // keywords "Off", "On" tests "On" and checks the box.
    for (uint32_t at = 1; keyword && at < value; ++at) {
      const char* next = item->getNextKeyword(nullptr, nullptr, 0);
      if (!next) break;
      keyword = next;
    }
  }
  SetControl32BitValue(control, checkForBooleanValue(keyword, true) ? 1 : 0);
}

void UI_PigmoraDialogBase::fillRadioGroup(PigmoraItem* item, ControlRef control) {
  if (!control) return;
  SetControlReference(control, item);
  InitializeRadioGroups(item, control);
}

void UI_PigmoraDialogBase::setPPDFromPopup(PigmoraItem* item, uint32_t value) {
  if (item) item->setValue(value);
}

void UI_PigmoraDialogBase::setPPDFromCheckBox(ControlRef control, PigmoraItem* item) {
  if (!control || !item) return;
  // Any other value, such as the mixed state 2, leaves the item unchanged.
  switch (GetControl32BitValue(control)) {
    case 1:
      setPPDControlOnOff(item, true);
      break;
    case 0:
      setPPDControlOnOff(item, false);
      break;
    default:
      break;
  }
}

uint32_t UI_PigmoraDialogBase::selectedOption(ControlRef group) {
  const intptr_t position = group ? referenceOf(subControl(group, GetControl32BitValue(group))) : 0;
  // The button's reference is its option position. References of 0, negative ones or ones beyond
  // the uint32_t range give 0, so the caller changes nothing.
  return position > 0 && position <= intptr_t(UINT32_MAX) ? uint32_t(position) : 0;
}

void UI_PigmoraDialogBase::setPPDFromRadioGroup(ControlRef control, PigmoraItem* item) {
  if (const uint32_t position = item ? selectedOption(control) : 0) item->setValue(position);
}

void UI_PigmoraDialogBase::setPigmoraControlTitle(ControlRef control, PigmoraItem* item) {
  if (!control) return;
  const char* name = item ? item->getFeatureDisplayName() : nullptr;
  std::string title = name ? name : "";
  // An empty name becomes ":"; "Gamma:" stays as it is; "Gamma" becomes "Gamma:".
  if (title.empty() || title.back() != gTitleTermination[0]) title += gTitleTermination;
  SetControlVisibility(control, true, false);
  SetControlReference(control, item);
  setTitleInColumn(control, title.c_str());
}

void UI_PigmoraDialogBase::setTitleInColumn(ControlRef control, const char* text) {
  if (!control || !text) return;
  Rect bounds{};
  GetControlBounds(control, &bounds);
  // try_emplace stores the width only for a control not yet seen. Later titles reuse the width
  // from the first title, not the control's current, possibly narrowed width.
  const SInt16 column = mColumnWidths.try_emplace(control, SInt16(bounds.right - bounds.left)).first->second;
  // A title sized before to a shorter text has its whole column again.
  auto setWidth = [&](int width) {
    if (bounds.right - bounds.left == width) return;
    bounds.right = SInt16(bounds.left + width);
    SetControlBounds(control, &bounds);
  };
  // Example with a column of 120: a control narrowed to 80 by an earlier title first goes back to
  // 120. If the new title sizes it to 150 it is cut back to 120; at 90 it stays 90.
  setWidth(column);
  ControlUtils::SetControlTitleTruncated(control, text);
  ControlUtils::SizeControl(control, mWindow, true);
  GetControlBounds(control, &bounds);
  if (bounds.right - bounds.left > column) setWidth(column);
}

OSStatus UI_PigmoraDialogBase::setPigmoraControlFontInfo(ControlRef control, short font, short size, short style) {
  return ControlUtils::setControlFontInfo(control, font, size, style, -1);
}

void UI_PigmoraDialogBase::setPigmoraControlData(ControlRef control, PigmoraItem* item) {
  if (!control) return;
  SetControlReference(control, item);
  SetControlVisibility(control, true, false);
  switch (kindOf(control)) {
    case kControlKindPopupButton:
      fillPopup(item, control);
      break;
    case kControlKindCheckBox:
      // The same reference as set above; the column sizing follows.
      SetControlReference(control, item);
      // As wide as its title within its column: the title shows, whole or
      // with an ellipsis, and a line leaving it starts where the title ends.
      setTitleInColumn(control, item ? item->getFeatureDisplayName() : nullptr);
      break;
    case kControlKindRadioGroup:
      fillRadioGroup(item, control);
      break;
    default:
      break;
  }
}

void UI_PigmoraDialogBase::setPigmoraControl(ControlRef control, PigmoraItem* item, uint32_t value) {
  if (!item || !control) return;
  switch (kindOf(control)) {
    case kControlKindPopupButton:
      // A value beyond INT32_MAX would turn negative as SInt32, so 0 is set instead.
      SetControl32BitValue(control, SInt32(value <= INT32_MAX ? value : 0));
      break;
    case kControlKindCheckBox:
      setCheckbox(item, control, value);
      break;
    case kControlKindRadioGroup: {
      // The group selects the button that stands for the option; none when
      // no button does. A button's index is not the option's position.
      UInt16 count = 0;
      CountSubControls(control, &count);
      SInt32 selected = 0;
      // Example: buttons with references 2 and 4 and value 4 select index 2. No match leaves 0, no
      // button selected.
      for (SInt32 index = 1; index <= count && !selected; ++index)
        if (ControlRef button = subControl(control, index); button && referenceOf(button) == intptr_t(value))
          selected = index;
      SetControl32BitValue(control, selected);
      break;
    }
    default:
      break;
  }
  // Called for any item and control, also of a kind left unchanged by the switch.
  updateUIControl(item, control, value);
}

void UI_PigmoraDialogBase::setPPDFromControl(ControlRef control, PigmoraItem* item, uint32_t value) {
  if (!item || !control) return;
  switch (kindOf(control)) {
    case kControlKindPopupButton:
      // Only the pop-up uses the value the command carried; the check box and the radio group read
      // the control itself.
      setPPDFromPopup(item, value);
      break;
    case kControlKindCheckBox:
      setPPDFromCheckBox(control, item);
      break;
    case kControlKindRadioGroup:
      setPPDFromRadioGroup(control, item);
      break;
    default:
      break;
  }
  // The reaction sees the option the item now holds: for a check box or a
  // radio group that is not the value the command carried.
  updateUIControl(item, control, item->getValue());
}
