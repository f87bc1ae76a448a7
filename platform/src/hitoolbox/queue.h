// The main event queue and the pump of the dialog's thread.
#pragma once

#include <vector>

#include "hitoolbox/model.h"

namespace hitb {

// Dispatches every queued event, then repaints what is pending.
void dispatchPending();
bool queueEmpty();
// Waits on the calling thread's run loop until a source fires (a post, a
// signalled source) or the time passes.
void waitForWork(double seconds);
// One round of the pump: queued events, repaints, and responders for shown
// sheets when nothing else is left.
void pumpOnce();

// Repaints the pending area of every window.
void repaintAll();

// The log of posted events (each retained by the log).
std::vector<EventRef> postedEvents();
void clearPostedEvents();

}  // namespace hitb
