// pdehost: the printing system and Print dialog stand-in. It loads a
// dialog-extension bundle, finds its factory, queries the interface and calls
// the operations in the dialog's order, reporting every status in a stable,
// readable form (tests read it).
#pragma once

#include <ostream>
#include <string>

#include "platform/printing.h"
#include "session.h"

namespace pdehost {

// Loads the bundle at bundlePath and runs Retain, GetAPIVersion, Prologue,
// Terminate and Release on its interface; with a print session, also
// Initialize (in a user pane of a headless window) and, when the pane
// applies, Open, Sync, GetSummaryText and Close before Terminate. Writes one
// line per step to out and returns 0 when every step succeeded (a pane that
// does not apply to the printer included), 1 otherwise.
int RunBundle(const std::string& bundlePath, std::ostream& out, PMPrintSession session = nullptr);

// A small exercise of the platform stand-in; 0 when it passed.
int SelfCheck(std::ostream& out);

}  // namespace pdehost
