// pdehost: the print dialog and printing system stand-in.
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "pdehost.h"
#include "preferences.h"

namespace {

// Exit status 2 marks a bad command line, apart from the 1 returned when a run fails.
int Usage() {
  std::cerr << "usage: pdehost [--printer NAME [--ppd FILE] [--settings FILE] [--script FILE] [--png FILE]\n"
               "                [--display-list] [--server-address ADDRESS]] <bundle folder>\n"
               "       pdehost --self-check\n"
               "  --printer   run the pane for a print session with this current printer\n"
               "  --ppd       the printer's PPD file\n"
               "  --settings  print-settings ticket file: loaded when it exists, saved after the run\n"
               "  --script    user actions to run in the dialog after Open, one per line:\n"
               "                field LABEL | type TEXT | paste TEXT | key KEY [N] | scroll up|down [N] |\n"
               "                ok | cancel | button TITLE | wait TITLE | address TEXT |\n"
               "                radio TITLE | check TITLE | choose TITLE | ITEM | snapshot FILE |\n"
               "                dialog NAME (then indented actions done in that modal window) |\n"
               "                rebuild (the pane built again: its Sync with reinitialize)\n"
               "  --png       save the dialog as a PNG image after the script\n"
               "  --display-list\n"
               "              beside each PNG image saved (FILE.png), write FILE.txt: the window's\n"
               "              controls and what was drawn since its previous image, as text\n"
               "  --server-address\n"
               "              list the printer at this print server address in the preferences\n"
               "              below $HOME before the run (the server's port: meltrin.conf)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // --self-check is honoured only as the single argument.
  if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0) return pdehost::SelfCheck(std::cout);
  pdehost::SessionOptions options;
  pdehost::DialogOptions dialog;
  std::string bundle, script, serverAddress;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // These options take the next argument as their value; a repeated option keeps its last value.
    std::string* value = arg == "--printer"    ? &options.printer
                         : arg == "--ppd"      ? &options.ppd
                         : arg == "--settings" ? &options.settingsFile
                         : arg == "--script"   ? &script
                         : arg == "--png"      ? &dialog.snapshot
                         : arg == "--server-address" ? &serverAddress
                                               : nullptr;
    if (value) {
      // An option given last, with no value after it, is a usage error.
      if (++i == argc) return Usage();
      *value = argv[i];
    } else if (arg == "--display-list") {
      dialog.displayLists = true;
    } else if (arg[0] != '-' && bundle.empty()) {
      bundle = arg;
    } else {
      return Usage();
    }
  }
  if (bundle.empty()) return Usage();
  // Without a printer the bundle runs through RunBundle with its default arguments, so every
  // option that feeds the session or the dialog is refused.
  if (options.printer.empty()) {
    if (!options.ppd.empty() || !options.settingsFile.empty() || !script.empty() || !dialog.snapshot.empty() ||
        dialog.displayLists || !serverAddress.empty())
      return Usage();
    return pdehost::RunBundle(bundle, std::cout);
  }
  // The script is read and parsed before any preferences are written or a session is built, so a
  // bad script ends the run with status 1 before either happens.
  if (!script.empty()) {
    std::ifstream file(script);
    std::string error;
    if (!file) {
      std::cerr << "pdehost: cannot read the script " << script << "\n";
      return 1;
    }
    if (!pdehost::ParseScript(file, dialog.script, error)) {
      std::cerr << "pdehost: " << script << ": " << error << "\n";
      return 1;
    }
    dialog.scripted = true;
  }

  if (!serverAddress.empty()) {
    std::string error;
    // A failure here ends the run with status 1 before the session is built or any plug-in is
    // loaded.
    if (!pdehost::WritePrinterAddress(options.printer, serverAddress, error)) {
      std::cerr << "pdehost: " << error << "\n";
      return 1;
    }
  }
  pdehost::PrintSession session(options);
  if (!session.IsValid()) {
    std::cerr << "pdehost: " << session.Error() << "\n";
    return 1;
  }
  // Filled with what was typed into password fields, then handed to the session's report.
  pdehost::SecretTexts typed;
  const pdehost::Outcome outcome = pdehost::RunBundleSteps(bundle, std::cout, session.Get(), dialog, &typed);
  session.Report(std::cout, typed);
  // The result line comes last: it covers the ticket file too.
  std::string failure;
  // Saving comes after the report. A failure turns the result line into FAILED with its reason,
  // whatever the pane's outcome was.
  if (!session.SaveSettings()) {
    std::cerr << "pdehost: " << session.Error() << "\n";
    failure = "the print settings were not saved: " + session.Error();
  }
  return pdehost::ReportResult(outcome, std::cout, failure);
}
