// Scripted responders (platform/testing.h) as the modal loop and the pump
// see them.
#pragma once

#include "hitoolbox/model.h"

namespace hitb {

// Takes the first responder registered for the window and calls it; false
// when there is none.
bool answer(WindowRef window);
// Answers the first shown sheet that has a responder; false when none.
bool answerShownSheet();
double modalIdleTimeout();

}  // namespace hitb
