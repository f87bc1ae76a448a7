// Keyboard focus, the default editing of edit fields and default tracking.
#include <algorithm>

#include "hitoolbox/controls_internal.h"
#include "hitoolbox/draw.h"
#include "hitoolbox/input.h"

using hitb::live;

namespace hitb {
namespace {

// Only edit fields and data browsers that are usable take the focus.
bool takesFocus(ControlRef c) {
  return (c->kind == kControlKindEditText || c->kind == kControlKindDataBrowser) && usable(c);
}

// The old holder is redrawn so it loses its focus look; setting the control that already has the
// focus redraws it only once.
void setFocus(WindowRef window, ControlRef control) {
  ControlRef old = window->focus;
  window->focus = control;
  if (old && old != control) redraw(old);
  if (control) redraw(control);
}

// Cycles through the focusable controls in walk order with wrap-around: with three fields and the
// focus on the last, forward gives (2+1)%3 = 0, the first; with no focus, forward picks the first
// and backward the last.
OSStatus moveFocus(WindowRef window, bool forward) {
  std::vector<ControlRef> order;
  walk(window->root, [&](ControlRef c) {
    if (takesFocus(c)) order.push_back(c);
  });
  if (order.empty()) return errCouldntSetFocus;
  auto at = std::find(order.begin(), order.end(), window->focus);
  size_t next;
  if (at == order.end())
    next = forward ? 0 : order.size() - 1;
  else if (forward)
    next = (size_t(at - order.begin()) + 1) % order.size();
  else
    next = (size_t(at - order.begin()) + order.size() - 1) % order.size();
  setFocus(window, order[next]);
  return noErr;
}

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Replaces the selection by text and puts the caret after it.
void replaceSelection(ControlRef c, const std::u16string& text) {
  // Assumes 0 <= selStart <= selEnd <= text size.
  c->text.replace(size_t(c->selStart), size_t(c->selEnd - c->selStart), text);
  c->selStart = c->selEnd = c->selStart + int(text.size());
}

// Steps back one code unit, or two when that would land inside a surrogate pair: in u"a\U0001F600"
// (three units), stepping back from 3 reaches 2, a low surrogate after a high one, so it returns
// 1.
int stepBack(const std::u16string& t, int at) {
  if (at <= 0) return 0;
  --at;
  if (at > 0 && isLowSurrogate(t[size_t(at)]) && isHighSurrogate(t[size_t(at - 1)])) --at;
  return at;
}

// Mirror of stepBack: from 1 in the same text, 2 is a low surrogate after a high one, so it
// returns 3.
int stepForward(const std::u16string& t, int at) {
  const int size = int(t.size());
  if (at >= size) return size;
  ++at;
  if (at < size && isLowSurrogate(t[size_t(at)]) && isHighSurrogate(t[size_t(at - 1)])) ++at;
  return at;
}

}  // namespace

bool editable(ControlRef c) { return live(c) && c->kind == kControlKindEditText && usable(c); }

void insertText(ControlRef field, const std::u16string& text) {
  replaceSelection(field, text);
  redraw(field);
}

void editByKey(ControlRef field, const std::u16string& text, UInt32 modifiers) {
  // Empty text and any Command-key combination leave the field untouched and skip the redraw.
  if (text.empty() || (modifiers & cmdKey)) return;
  const char16_t ch = text[0];
  std::u16string& t = field->text;
  switch (ch) {
    case 8:  // backspace
      // With only a caret, the range is first widened one character backwards; with a selection,
      // just the selection is deleted.
      if (field->selStart == field->selEnd) field->selStart = stepBack(t, field->selStart);
      replaceSelection(field, u"");
      break;
    case 127:  // forward delete
      if (field->selStart == field->selEnd) field->selEnd = stepForward(t, field->selEnd);
      replaceSelection(field, u"");
      break;
    case 28:  // left arrow
      // With a selection, the left arrow collapses it to its start without moving further; with a
      // caret, it steps back one character.
      field->selStart = field->selEnd = field->selStart == field->selEnd ? stepBack(t, field->selStart) : field->selStart;
      break;
    case 29:  // right arrow
      field->selStart = field->selEnd = field->selStart == field->selEnd ? stepForward(t, field->selEnd) : field->selEnd;
      break;
    case 1:  // home
      field->selStart = field->selEnd = 0;
      break;
    case 4:  // end
      field->selStart = field->selEnd = int(t.size());
      break;
    default:
      // Other control characters are ignored without a redraw.
      if (ch < 0x20) return;
      replaceSelection(field, text);
      break;
  }
  redraw(field);
}

// item is used only by pop-up buttons, as a 1-based menu index.
ControlPartCode track(ControlRef c, MenuItemIndex item) {
  if (!usable(c)) return kControlNoPart;
  switch (c->kind) {
    case kControlKindPushButton:
      return kControlButtonPart;
    case kControlKindCheckBox:
      if (c->autoToggle) SetControl32BitValue(c, c->value == 1 ? 0 : 1);
      return kControlCheckBoxPart;
    case kControlKindRadioButton: {
      ControlRef group = c->parent;
      if (group && group->kind == kControlKindRadioGroup) {
        // Counts only radio buttons among the group's children, from 1, so the group's value
        // becomes this button's position among them: the third radio button gives 3.
        SInt32 index = 0, mine = 0;
        for (ControlRef child : group->children)
          if (child->kind == kControlKindRadioButton && (++index, child == c)) mine = index;
        setValue(group, mine);
        drawControl(group);
      } else {
        // A radio button outside a radio group is simply turned on.
        SetControl32BitValue(c, 1);
      }
      return kControlRadioButtonPart;
    }
    case kControlKindPopupButton:
      if (item >= 1 && c->menu && item <= c->menu->items.size()) {
        c->value = item;  // the chosen item, whatever the maximum says
        redraw(c);
      }
      return kControlMenuPart;
    case kControlKindEditText:
      // Clicking an edit field gives it the keyboard focus.
      if (c->window) SetKeyboardFocus(c->window, c, kControlEditTextPart);
      return kControlEditTextPart;
    default:
      return kControlNoPart;
  }
}

}  // namespace hitb

extern "C" {

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part) {
  if (!live(window)) return errInvalidWindowRef;
  // The next and previous parts ignore the control argument.
  if (part == kControlFocusNextPart) return AdvanceKeyboardFocus(window);
  if (part == kControlFocusPrevPart) return ReverseKeyboardFocus(window);
  if (!control || part == kControlFocusNoPart) return ClearKeyboardFocus(window);
  // The control must belong to this window.
  if (!live(control) || control->window != window) return errUnknownControl;
  if (!hitb::takesFocus(control)) return errCouldntSetFocus;
  hitb::setFocus(window, control);
  return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
  if (!live(window) || !outControl) return errInvalidWindowRef;
  *outControl = window->focus;
  return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef window) {
  if (!live(window)) return errInvalidWindowRef;
  hitb::setFocus(window, nullptr);
  return noErr;
}

OSStatus AdvanceKeyboardFocus(WindowRef window) {
  return live(window) ? hitb::moveFocus(window, true) : errInvalidWindowRef;
}

OSStatus ReverseKeyboardFocus(WindowRef window) {
  return live(window) ? hitb::moveFocus(window, false) : errInvalidWindowRef;
}

ControlPartCode TrackControl(ControlRef control, Point startPoint, ControlActionUPP) {
  // A start point outside the bounds gives no part; the action procedure is ignored, and item 0
  // leaves a pop-up's value unchanged.
  if (!live(control) || !PtInRect(startPoint, &control->bounds)) return kControlNoPart;
  return hitb::track(control, 0);
}

}  // extern "C"
