// pdehost: the printing system and Print dialog stand-in. It loads a
// dialog-extension bundle, finds its factory, queries the interface and calls
// the operations in the dialog's order, reporting every status in a stable,
// readable form (tests read it).
#pragma once

#include <ostream>
#include <string>

#include "dialog.h"
#include "platform/printing.h"
#include "secrets.h"
#include "session.h"

namespace pdehost {

// What the user does in the dialog, and what the host keeps of it.
struct DialogOptions {
  bool scripted = false;  // run `script` after Open
  Script script;
  std::string snapshot;   // save the dialog as a PNG here, after the script ("" for none)
  bool displayLists = false;  // write each picture's display list as text beside it
};

// How a run of a bundle went.
enum class Outcome { OK, NotApplied, Failed };

// Loads the bundle at bundlePath and runs Retain, GetAPIVersion, Prologue,
// Terminate and Release on its interface; with a print session, also
// Initialize (in the pane of a headless dialog window with OK and Cancel
// buttons) and, when the pane applies, Open, Sync, GetSummaryText and Close
// before Terminate; when it does not, the reasons the PPD gives. With a
// script, the user's actions run after Open, Sync comes only when the
// dialog was closed with OK, and what the user typed into password fields
// goes into `typed` (when given). Writes one line per step to out; the
// result line is left to ReportResult, so that it can follow what the
// caller still writes.
Outcome RunBundleSteps(const std::string& bundlePath, std::ostream& out, PMPrintSession session = nullptr,
                       const DialogOptions& dialog = {}, SecretTexts* typed = nullptr);

// The run's last line: "result: ok", "result: the pane does not apply" or
// "result: FAILED", the last followed by " (failure)" when a failure is
// given (which fails an otherwise good run). Returns the exit status: 0 only
// for "ok".
int ReportResult(Outcome outcome, std::ostream& out, const std::string& failure = "");

// RunBundleSteps, then its result line.
int RunBundle(const std::string& bundlePath, std::ostream& out, PMPrintSession session = nullptr,
              const DialogOptions& dialog = {}, SecretTexts* typed = nullptr);

// A small exercise of the platform stand-in; 0 when it passed.
int SelfCheck(std::ostream& out);

}  // namespace pdehost
