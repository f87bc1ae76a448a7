/*
 * Ties the pane's colour items to the controls of the interface window. MergeEmbedUI walks the
 * item list into at most kPaneItemSlots slots, embeds each slot's pop-up or check box in the pane
 * and records an item-control binding for it. A click then goes through HandlePigmoraControl,
 * which makes the bound item current. The command that follows goes through ProcessPigmoraCommand,
 * which writes the control's value into that item and clears the current pair. So the two calls
 * must come in that order.
 */
#include "UI_PigmoraControls.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "PigmoraItem.h"
#include "PigmoraItemList.h"
#include "ppd/PPDXControl.h"
#include "ppd/PPDXPopupControl.h"
#include "ui/ControlUtils.h"

namespace pigmora {

namespace {

ControlRef FindControl(WindowRef window, SInt32 id) {
  const ControlID controlID = {kPaneControlSignature, id};
  ControlRef control = nullptr;
  // A missing control gives null, so the slot is skipped by its Bind method.
  if (GetControlByID(window, &controlID, &control) != noErr) return nullptr;
  return control;
}

// Embeds the control in the pane and grows bounds by it.
bool Embed(ControlRef control, ControlRef parentPane, Rect& bounds) {
  // Bounds grow only for a control that was actually embedded.
  if (EmbedControl(control, parentPane) != noErr) return false;
  Rect part{};
  GrowToHold(bounds, *GetControlBounds(control, &part));
  return true;
}

}  // namespace

void UI_PigmoraControls::PrepForPopup(const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::string text = std::string(name ? name : "") + ": ";
  // Room for the terminator: "Tone" with size 4 gives "Tone: " cut to 3 bytes, "Ton".
  size_t length = std::min(text.size(), size - 1);
  // Never cut a UTF-8 character in two.
  while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

bool UI_PigmoraControls::MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds) {
  if (!mList) return false;
  // A repeated merge binds afresh rather than adding duplicates.
  mBindings.clear();
  int slot = 1;
  // The slot advances for every item, also one skipped by continue. An item without a control or
  // of another type leaves its slot empty, and the next item does not move up. Items past the
  // fifth are never bound.
  for (PigmoraItem* item = mList->firstItem(); item && slot <= kPaneItemSlots; item = item->next(), ++slot) {
    PPDXControl* control = item->getPPDXControl();
    if (!control) continue;
    if (control->Type() == kCntlPopup)
      BindPopup(window, parentPane, bounds, slot, item);
    else if (control->Type() == kCntlBoolean)
      BindCheckBox(window, parentPane, bounds, slot, item);
  }
  // Ready even when no slot was bound, so clicks are then only refused by finding no binding.
  mReady = true;
  return true;
}

bool UI_PigmoraControls::BindPopup(WindowRef window, ControlRef parentPane, Rect& bounds, int slot,
                                   PigmoraItem* item) {
  ControlRef control = FindControl(window, kFirstPanePopupID - 1 + slot);
  auto* popup = static_cast<PPDXPopupControl*>(item->getPPDXControl());
  // A control that cannot be embedded stays unbound and keeps its interface-file state.
  if (!control || !Embed(control, parentPane, bounds)) return false;
  mBindings.push_back({item, control});
  ControlUtils::setControlFontInfo(control, -1, -1, -1, 0);
  MenuRef menu = nullptr;
  GetControlData(control, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
  // With no menu or no entries, the control keeps its maximum and value from the interface file.
  if (const int count = menu ? SetupMenuFromPPDControl(*popup, menu) : 0) {
    // The count of items plus one, as the pop-ups of this system have it.
    SetControlMaximum(control, SInt16(count));
    SetControlValue(control, SInt16(popup->GetValue()));
  }
  // Whole: the pop-up cuts its title to the room the value it shows leaves.
  char title[kMaxPopupTitle + 1];
  PrepForPopup(item->getFeatureDisplayName(), title, sizeof title);
  ControlUtils::SetControlTitle(control, title);
  return true;
}

bool UI_PigmoraControls::BindCheckBox(WindowRef window, ControlRef parentPane, Rect& bounds, int slot,
                                      PigmoraItem* item) {
  ControlRef control = FindControl(window, kFirstPaneCheckBoxID - 1 + slot);
  if (!control) return false;
  // Title and value are set before embedding; the box is shown only once it is bound.
  ControlUtils::SetControlTitleTruncated(control, item->getFeatureDisplayName());
  SetControlValue(control, item->getValue() ? 1 : 0);
  if (!Embed(control, parentPane, bounds)) return false;
  mBindings.push_back({item, control});
  SetControlVisibility(control, true, false);
  return true;
}

bool UI_PigmoraControls::HandlePigmoraControl(ControlRef control) {
  if (!mList || !mReady || !control) return false;
  for (const Binding& binding : mBindings) {
    if (binding.control == control) {
      // Kept until ProcessPigmoraCommand, which reads the control's value after the platform has
      // tracked the click.
      mCurrentControl = control;
      mCurrentItem = binding.item;
      return true;
    }
  }
  return false;
}

bool UI_PigmoraControls::ProcessPigmoraCommand() {
  const bool done = mList && mCurrentControl && mCurrentItem;
  if (done) {
    const SInt16 value = GetControlValue(mCurrentControl);
    Draw1Control(mCurrentControl);
    // A negative control value is written as 0.
    mCurrentItem->setValue(uint32_t(value < 0 ? 0 : value));
  }
  // Cleared even when nothing was written, so a later command without a click writes nothing.
  mCurrentControl = nullptr;
  mCurrentItem = nullptr;
  return done;
}

ControlRef UI_PigmoraControls::BoundControl(const PigmoraItem* item) const {
  for (const Binding& binding : mBindings)
    if (binding.item == item) return binding.control;
  return nullptr;
}

std::vector<ControlRef> UI_PigmoraControls::BoundControls() const {
  std::vector<ControlRef> controls;
  for (const Binding& binding : mBindings) controls.push_back(binding.control);
  return controls;
}

}  // namespace pigmora
