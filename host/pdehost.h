// pdehost: the printing system and Print dialog stand-in. It loads a
// dialog-extension bundle, finds its factory, queries the interface and calls
// the operations in the dialog's order, reporting every status in a stable,
// readable form (tests read it).
#pragma once

#include <ostream>
#include <string>

#include "dialog.h"
#include "platform/printing.h"
#include "session.h"

namespace pdehost {

// What the user does in the dialog, and what the host keeps of it.
struct DialogOptions {
  bool scripted = false;  // run `script` after Open
  Script script;
  std::string snapshot;   // save the dialog as a PNG here, after the script ("" for none)
};

// Loads the bundle at bundlePath and runs Retain, GetAPIVersion, Prologue,
// Terminate and Release on its interface; with a print session, also
// Initialize (in the pane of a headless dialog window with OK and Cancel
// buttons) and, when the pane applies, Open, Sync, GetSummaryText and Close
// before Terminate. With a script, the user's actions run after Open, and
// Sync comes only when the dialog was closed with OK. Writes one line per
// step to out and returns 0 when every step succeeded (a pane that does not
// apply to the printer included), 1 otherwise.
int RunBundle(const std::string& bundlePath, std::ostream& out, PMPrintSession session = nullptr,
              const DialogOptions& dialog = {});

// A small exercise of the platform stand-in; 0 when it passed.
int SelfCheck(std::ostream& out);

}  // namespace pdehost
