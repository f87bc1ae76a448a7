// Why a pane may not apply to a printer, as the host explains it: the
// printing system knows the printer's PPD and the bundle, and checks what
// every pane checks. Dialog thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/corefoundation.h"
#include "platform/printing.h"

namespace pdehost {

// What is wrong with the current printer's PPD for the bundle, one line
// each, in the order the panes meet it: no PPD; a file that is missing,
// not a file, unreadable or empty; a *PCFileName the bundle's printer list
// ("Contents/PrinterList.plist") does not hold; the parse errors, each
// with its code, whether it is fatal, its text from the bundle's PPD error
// strings (string list -8900) and the name it concerns.
// When none of these is found, one line saying the pane found nothing of
// its own in the PPD.
std::vector<std::string> DiagnosePPD(CFBundleRef bundle, PMPrintSession session);

}  // namespace pdehost
