// pdehost: the printing system and Print dialog stand-in. It loads a
// dialog-extension bundle, finds its factory, queries the interface and calls
// the operations in the dialog's order, reporting every status in a stable,
// readable form (tests read it).
#pragma once

#include <ostream>
#include <string>

namespace pdehost {

// Loads the bundle at bundlePath and runs Retain, GetAPIVersion, Prologue,
// Terminate and Release on its interface. Writes one line per step to out and
// returns 0 when every step succeeded, 1 otherwise.
int RunBundle(const std::string& bundlePath, std::ostream& out);

// A small exercise of the platform stand-in; 0 when it passed.
int SelfCheck(std::ostream& out);

}  // namespace pdehost
