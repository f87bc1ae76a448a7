// The user's preferences the panes read, as the host sets them up for a
// run: the preferences list of printer addresses below HOME.
#pragma once

#include <string>

namespace pdehost {

// Gives the printer the server address in the preferences list (two-way
// communication off), as the printer-status pane stores it. False with
// error set when the list cannot be written.
bool WritePrinterAddress(const std::string& printer, const std::string& address, std::string& error);

}  // namespace pdehost
