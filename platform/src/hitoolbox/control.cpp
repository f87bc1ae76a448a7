// Controls: creation, identity, embedding, geometry, state and values.
#include <algorithm>

#include "cf/string_object.h"
#include "hitoolbox/controls_internal.h"
#include "hitoolbox/draw.h"

using hitb::live;

namespace hitb {

// These are the kinds that accept embedded children by default. For user panes,
// CreateUserPaneControl replaces this result with one taken from its feature flags.
bool embedsByKind(OSType kind) {
  switch (kind) {
    case kControlKindRoot:
    case kControlKindGroupBox:
    case kControlKindPlacard:
    case kControlKindRadioGroup:
    case kControlKindDataBrowser:
      return true;
    default:
      return false;
  }
}

// Returns null for a dead window, null bounds or a failed allocation. Popup buttons start with
// minimum and value 1 and get their own menu, whose owner points back at the control; if that
// allocation fails, the control is still returned without a menu. Telling the parent lets a radio
// group recount its children.
ControlRef makeControl(WindowRef window, OSType kind, const Rect* bounds, ControlRef parent) {
  if (!live(window) || !bounds) return nullptr;
  ControlRef c = newControl(window, kind, *bounds, parent);
  if (!c) return nullptr;
  c->embedder = embedsByKind(kind);
  switch (kind) {
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      c->maximum = 2;
      break;
    case kControlKindPopupButton:
      c->minimum = c->value = 1;
      c->menu = new (std::nothrow) OpaqueMenuRef;
      if (c->menu) c->menu->owner = c;
      break;
    default:
      break;
  }
  if (c->parent) childrenChanged(c->parent);
  return c;
}

// A radio group's maximum is its number of children of any kind, and its value is pinned into
// 0..maximum. For example, with three children and value 3, removing one child gives maximum 2 and
// value 2. Other kinds are left unchanged.
void childrenChanged(ControlRef container) {
  if (container->kind == kControlKindRadioGroup) {
    container->maximum = SInt32(container->children.size());
    container->value = std::clamp<SInt32>(container->value, 0, container->maximum);
  }
}

// Walks from the focused control up through its parents. Focus is dropped if the control is the
// focused one or any ancestor of it, because a control that stops taking focus takes its
// descendants with it.
void clearFocusWithin(ControlRef control) {
  WindowRef window = control->window;
  if (!window || !window->focus) return;
  for (ControlRef c = window->focus; c; c = c->parent)
    if (c == control) {
      window->focus = nullptr;
      return;
    }
}

// When maximum is below minimum, the value is forced to minimum; for example, minimum 1 and
// maximum 0 give 1. In a radio group only radio-button children are counted, from 1, so a value of
// 2 turns on the second radio button and turns off the rest.
void setValue(ControlRef c, SInt32 value) {
  c->value = c->maximum >= c->minimum ? std::clamp(value, c->minimum, c->maximum) : c->minimum;
  if (c->kind == kControlKindRadioGroup) {
    // The group's value names the one button that is on (0: none).
    SInt32 index = 0;
    for (ControlRef child : c->children)
      if (child->kind == kControlKindRadioButton) child->value = (++index == c->value) ? 1 : 0;
  }
}

namespace {

// Clears *out first, so the caller sees null on any failure. A dead window reports
// errInvalidWindowRef before a null bounds is considered. *made is set only once the checks pass,
// so callers must start it at nullptr.
OSStatus create(WindowRef window, OSType kind, const Rect* bounds, ControlRef* out, ControlRef* made) {
  if (!out) return paramErr;
  *out = nullptr;
  if (!live(window) || !bounds) return !live(window) ? OSStatus(errInvalidWindowRef) : OSStatus(paramErr);
  *made = makeControl(window, kind, bounds, nullptr);
  if (!*made) return memFullErr;
  *out = *made;
  return noErr;
}

// Shifts every control that walk reaches from c by the same amount, so embedded children keep
// their place relative to it.
void moveTree(ControlRef c, int dh, int dv) {
  walk(c, [&](ControlRef x) { OffsetRect(&x->bounds, SInt16(dh), SInt16(dv)); });
}

}  // namespace
}  // namespace hitb

extern "C" {

// When a root already exists, it is still handed back together with errRootAlreadyExists. rootOf
// with true creates the root; a null result means allocation failed.
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl) {
  if (!live(window)) return errInvalidWindowRef;
  if (window->root) {
    if (outControl) *outControl = window->root;
    return errRootAlreadyExists;
  }
  ControlRef root = hitb::rootOf(window, true);
  if (outControl) *outControl = root;
  return root ? noErr : memFullErr;
}

// *outControl receives the root even when it is null.
OSStatus GetRootControl(WindowRef window, ControlRef* outControl) {
  if (!live(window)) return errInvalidWindowRef;
  if (outControl) *outControl = window->root;
  return window->root ? OSStatus(noErr) : OSStatus(errNoRootControl);
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl) {
  ControlRef c = nullptr;
  OSStatus status = hitb::create(window, kControlKindPushButton, bounds, outControl, &c);
  if (c) c->title = cf::str::chars(title);
  return status;
}

// The initial value goes through setValue, so it is pinned to the 0..2 range of a check box; for
// example, 5 becomes 2.
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl) {
  ControlRef c = nullptr;
  OSStatus status = hitb::create(window, kControlKindCheckBox, bounds, outControl, &c);
  if (c) {
    c->title = cf::str::chars(title);
    c->autoToggle = autoToggle;
    hitb::setValue(c, initialValue);
  }
  return status;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl) {
  ControlRef c = nullptr;
  OSStatus status = hitb::create(window, kControlKindStaticText, bounds, outControl, &c);
  if (c) {
    c->text = cf::str::chars(text);
    if (style) c->fontStyle = *style;
  }
  return status;
}

// The text is stored through setEditText rather than written to the field directly.
OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword, Boolean,
                               const ControlFontStyleRec* style, ControlRef* outControl) {
  ControlRef c = nullptr;
  OSStatus status = hitb::create(window, kControlKindEditText, bounds, outControl, &c);
  if (c) {
    c->password = isPassword;
    hitb::setEditText(c, cf::str::chars(text));
    if (style) c->fontStyle = *style;
  }
  return status;
}

// The feature flags replace the result of embedsByKind for user panes.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl) {
  ControlRef c = nullptr;
  OSStatus status = hitb::create(window, kControlKindUserPane, bounds, outControl, &c);
  if (c) c->embedder = (features & kControlSupportsEmbedding) != 0;
  return status;
}

OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  ControlRef c = nullptr;
  return hitb::create(window, kControlKindPlacard, bounds, outControl, &c);
}

OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  ControlRef c = nullptr;
  return hitb::create(window, kControlKindSeparator, bounds, outControl, &c);
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  ControlRef c = nullptr;
  return hitb::create(window, kControlKindChasingArrows, bounds, outControl, &c);
}

// The erase happens while the tree is still intact. The parent is read beforehand because the
// control cannot be touched after disposeControl.
void DisposeControl(ControlRef control) {
  if (!live(control)) return;
  ControlRef parent = control->parent;
  if (hitb::effectivelyVisible(control)) hitb::eraseAndInvalidate(control);
  hitb::disposeControl(control);
  if (live(parent)) hitb::childrenChanged(parent);
}

// The first match in walk order wins when several controls share an ID.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (!live(window)) return errInvalidWindowRef;
  if (!id || !outControl) return paramErr;
  *outControl = nullptr;
  hitb::walk(window->root, [&](ControlRef c) {
    if (!*outControl && c->id.signature == id->signature && c->id.id == id->id) *outControl = c;
  });
  return *outControl ? OSStatus(noErr) : OSStatus(errUnknownControl);
}

OSStatus GetControlID(ControlRef control, ControlID* outID) {
  if (!live(control) || !outID) return errUnknownControl;
  *outID = control->id;
  return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
  if (!live(control) || !id) return errUnknownControl;
  control->id = *id;
  return noErr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
  if (!live(control) || !outKind) return errUnknownControl;
  *outKind = ControlKind{kControlKindSignatureApple, control->kind};
  return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommand) {
  if (!live(control) || !outCommand) return errUnknownControl;
  *outCommand = control->command;
  return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 command) {
  if (!live(control)) return errUnknownControl;
  control->command = command;
  return noErr;
}

WindowRef GetControlOwner(ControlRef control) { return live(control) ? control->window : nullptr; }

void SetControlReference(ControlRef control, SRefCon data) {
  if (live(control)) control->reference = data;
}

SRefCon GetControlReference(ControlRef control) { return live(control) ? control->reference : nullptr; }

void SetControlDataHandle(ControlRef control, Handle data) {
  if (live(control)) control->dataHandle = data;
}

Handle GetControlDataHandle(ControlRef control) { return live(control) ? control->dataHandle : nullptr; }

// The checks come in this order: a root can never be embedded; if the control is the container or
// any ancestor of it, embedding would form a cycle; the container must accept children. The
// control is then moved to the end of the new parent's children, both parents recount, and when
// the windows differ the whole subtree takes the container's window.
OSStatus EmbedControl(ControlRef control, ControlRef container) {
  if (!live(control) || !live(container)) return errUnknownControl;
  if (control->kind == kControlKindRoot) return errCantEmbedRoot;
  for (ControlRef c = container; c; c = c->parent)
    if (c == control) return errCantEmbedIntoSelf;
  if (!container->embedder) return errControlIsNotEmbedder;
  hitb::clearFocusWithin(control);
  ControlRef old = control->parent;
  if (old) {
    old->children.erase(std::remove(old->children.begin(), old->children.end(), control), old->children.end());
    hitb::childrenChanged(old);
  }
  control->parent = container;
  container->children.push_back(control);
  hitb::childrenChanged(container);
  if (control->window != container->window)
    hitb::walk(control, [&](ControlRef c) { c->window = container->window; });
  return noErr;
}

// *outParent is written even when it is null, and no parent is reported as errUnknownControl.
OSStatus GetSuperControl(ControlRef control, ControlRef* outParent) {
  if (!live(control) || !outParent) return errUnknownControl;
  *outParent = control->parent;
  return control->parent ? OSStatus(noErr) : OSStatus(errUnknownControl);
}

// Counts above 65535 are truncated.
OSStatus CountSubControls(ControlRef control, UInt16* outCount) {
  if (!live(control) || !outCount) return errUnknownControl;
  *outCount = UInt16(control->children.size());
  return noErr;
}

// The index counts from 1.
OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub) {
  if (!live(control) || !outSub) return errUnknownControl;
  if (index < 1 || index > control->children.size()) return paramErr;
  *outSub = control->children[index - 1];
  return noErr;
}

// A dead control gives an all-zero rectangle, and the caller's pointer is still returned.
Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (bounds) *bounds = live(control) ? control->bounds : Rect{0, 0, 0, 0};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  if (live(control) && bounds) control->bounds = *bounds;
}

// h and v are the new top-left corner, and the offset is worked out from the current one. For
// example, left 10 moved to h 30 gives dh 20, applied to the whole subtree.
void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
  if (!live(control)) return;
  hitb::moveTree(control, h - control->bounds.left, v - control->bounds.top);
}

// Only this control's bottom-right corner changes; children are not resized.
void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
  if (!live(control)) return;
  control->bounds.right = SInt16(control->bounds.left + width);
  control->bounds.bottom = SInt16(control->bounds.top + height);
}

void ShowControl(ControlRef control) { SetControlVisibility(control, true, true); }
void HideControl(ControlRef control) { SetControlVisibility(control, false, true); }

// Nothing happens when the flag already matches, even if drawing was requested. wasShown is taken
// before the change so that a control hidden by an ancestor is not erased.
OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw) {
  if (!live(control)) return errUnknownControl;
  if (bool(visible) == control->visible) return noErr;
  const bool wasShown = hitb::effectivelyVisible(control);
  control->visible = visible;
  if (!visible) hitb::clearFocusWithin(control);
  if (draw) {
    if (visible)
      hitb::drawControl(control);
    else if (wasShown)
      hitb::eraseAndInvalidate(control);
  }
  return noErr;
}

Boolean IsControlVisible(ControlRef control) { return live(control) && hitb::effectivelyVisible(control); }

// Highlighting the inactive part also drops focus.
void HiliteControl(ControlRef control, ControlPartCode part) {
  if (!live(control)) return;
  control->hilite = part;
  if (part == kControlInactivePart) hitb::clearFocusWithin(control);
  hitb::redraw(control);
}

ControlPartCode GetControlHilite(ControlRef control) { return live(control) ? control->hilite : ControlPartCode(kControlNoPart); }

OSStatus EnableControl(ControlRef control) {
  if (!live(control)) return errUnknownControl;
  control->enabled = true;
  hitb::redraw(control);
  return noErr;
}

OSStatus DisableControl(ControlRef control) {
  if (!live(control)) return errUnknownControl;
  control->enabled = false;
  hitb::clearFocusWithin(control);
  hitb::redraw(control);
  return noErr;
}

Boolean IsControlEnabled(ControlRef control) { return live(control) && hitb::effectivelyEnabled(control); }

OSStatus ActivateControl(ControlRef control) {
  if (!live(control)) return errUnknownControl;
  control->active = true;
  hitb::redraw(control);
  return noErr;
}

OSStatus DeactivateControl(ControlRef control) {
  if (!live(control)) return errUnknownControl;
  control->active = false;
  hitb::clearFocusWithin(control);
  hitb::redraw(control);
  return noErr;
}

Boolean IsControlActive(ControlRef control) { return live(control) && hitb::effectivelyActive(control); }

SInt32 GetControl32BitValue(ControlRef control) { return live(control) ? control->value : 0; }
SInt32 GetControl32BitMinimum(ControlRef control) { return live(control) ? control->minimum : 0; }
SInt32 GetControl32BitMaximum(ControlRef control) { return live(control) ? control->maximum : 0; }

void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (!live(control)) return;
  hitb::setValue(control, value);
  hitb::redraw(control);
}

// Raising the minimum above the value lifts the value to it. The maximum is not adjusted, so if it
// ends up below the minimum, setValue pins the value to the minimum.
void SetControl32BitMinimum(ControlRef control, SInt32 value) {
  if (!live(control)) return;
  control->minimum = value;
  if (control->value < value) hitb::setValue(control, value);
  hitb::redraw(control);
}

// If the new maximum is below the minimum, setValue leaves the value at the minimum instead.
void SetControl32BitMaximum(ControlRef control, SInt32 value) {
  if (!live(control)) return;
  control->maximum = value;
  if (control->value > value) hitb::setValue(control, value);
  hitb::redraw(control);
}

// Saturates instead of wrapping: 70000 gives 32767 and -70000 gives -32768.
static SInt16 pin16(SInt32 value) { return SInt16(std::clamp<SInt32>(value, -32768, 32767)); }

SInt16 GetControlValue(ControlRef control) { return pin16(GetControl32BitValue(control)); }
SInt16 GetControlMinimum(ControlRef control) { return pin16(GetControl32BitMinimum(control)); }
SInt16 GetControlMaximum(ControlRef control) { return pin16(GetControl32BitMaximum(control)); }
// The 16-bit setters widen to 32 bits, so no value is lost on the way in.
void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
void SetControlMinimum(ControlRef control, SInt16 value) { SetControl32BitMinimum(control, value); }
void SetControlMaximum(ControlRef control, SInt16 value) { SetControl32BitMaximum(control, value); }

void Draw1Control(ControlRef control) { hitb::drawControl(control); }

}  // extern "C"
