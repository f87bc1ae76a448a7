/*
 * Records one printer's server address in a VEKMeltrinPrinterPList and saves it to the preferences
 * list; a failed add and a failed save each get their own error text.
 */
#include "preferences.h"

#include "printers/VEKMeltrinPrinterPList.h"

namespace pdehost {

bool WritePrinterAddress(const std::string& printer, const std::string& address, std::string& error) {
  VEKMeltrinPrinterPList list;
  CString name(printer.c_str());
  CString server(address.c_str());
  if (!list.IsValid() || !list.Add(&name, &server, false)) {
    error = "cannot list " + printer + " at " + address;
    return false;
  }
  if (!list.Save()) {
    error = "cannot write the preferences list below $HOME";
    return false;
  }
  return true;
}

}  // namespace pdehost
