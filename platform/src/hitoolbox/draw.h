// Drawing controls into their window's port.
#pragma once

#include "hitoolbox/model.h"

namespace hitb {

// Draws the control and its visible embedded controls when it is visible.
void drawControl(ControlRef control);
// Redraws a visible control after a change of state.
void redraw(ControlRef control);
// Erases the control's area and leaves it to be repainted.
void eraseAndInvalidate(ControlRef control);
// Erases the window and draws every visible control.
void drawWindow(WindowRef window);
void repaint(WindowRef window);

// The text style a control's font-style record gives.
qd::TextStyle controlTextStyle(ControlRef control);
// Kind-specific drawing of the data browser (databrowser.cpp).
void drawBrowser(ControlRef browser);

}  // namespace hitb
