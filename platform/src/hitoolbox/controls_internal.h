// Helpers shared by the control calls, the interface-file loader and the
// headless driver.
#pragma once

#include <string>

#include "hitoolbox/model.h"

namespace hitb {

// Kinds that can embed other controls whatever they were made with.
bool embedsByKind(OSType kind);
// A new control of the kind with the kind's defaults, in `parent` or in the
// window's root. Null when the window is not live or memory runs out.
ControlRef makeControl(WindowRef window, OSType kind, const Rect* bounds, ControlRef parent);
// Keeps a radio group's maximum at its number of buttons.
void childrenChanged(ControlRef container);
// Clears the window's focus when it lies in the control's tree.
void clearFocusWithin(ControlRef control);
// Pins and stores a value; a radio group turns its buttons on and off.
void setValue(ControlRef control, SInt32 value);
// Sets an edit field's text with the caret at its end.
void setEditText(ControlRef control, std::u16string text);
// What a password field shows of its text: one bullet per character.
std::u16string bullets(const std::u16string& text);

}  // namespace hitb
