// What a control does by default with a click or a key that no handler took.
#pragma once

#include <string>

#include "hitoolbox/model.h"

namespace hitb {

// A visible, enabled and active edit field.
bool editable(ControlRef control);
// Inserts text in place of the field's selection.
void insertText(ControlRef field, const std::u16string& text);
// The default editing of a key (see platform/testing.h, PressKey).
void editByKey(ControlRef field, const std::u16string& text, UInt32 modifiers);
// The default tracking of a click (see platform/hitoolbox/events.h); `item`
// is the chosen menu item of a pop-up (0: none). Returns the part hit.
ControlPartCode track(ControlRef control, MenuItemIndex item);

}  // namespace hitb
