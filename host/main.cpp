// pdehost: the print dialog and printing system stand-in.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "pdehost.h"

namespace {

int Usage() {
  std::cerr << "usage: pdehost [--printer NAME [--ppd FILE] [--settings FILE]] <bundle folder>\n"
               "       pdehost --self-check\n"
               "  --printer   run the pane for a print session with this current printer\n"
               "  --ppd       the printer's PPD file\n"
               "  --settings  print-settings ticket file: loaded when it exists, saved after the run\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0) return pdehost::SelfCheck(std::cout);
  pdehost::SessionOptions options;
  std::string bundle;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string* value = arg == "--printer"    ? &options.printer
                         : arg == "--ppd"      ? &options.ppd
                         : arg == "--settings" ? &options.settingsFile
                                               : nullptr;
    if (value) {
      if (++i == argc) return Usage();
      *value = argv[i];
    } else if (arg[0] != '-' && bundle.empty()) {
      bundle = arg;
    } else {
      return Usage();
    }
  }
  if (bundle.empty()) return Usage();
  if (options.printer.empty()) {
    if (!options.ppd.empty() || !options.settingsFile.empty()) return Usage();
    return pdehost::RunBundle(bundle, std::cout);
  }

  pdehost::PrintSession session(options);
  if (!session.IsValid()) {
    std::cerr << "pdehost: " << session.Error() << "\n";
    return 1;
  }
  int result = pdehost::RunBundle(bundle, std::cout, session.Get());
  session.Report(std::cout);
  if (!session.SaveSettings()) {
    std::cerr << "pdehost: " << session.Error() << "\n";
    return 1;
  }
  return result;
}
