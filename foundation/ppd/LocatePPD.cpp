#include "ppd/LocatePPD.h"

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref) {
  PMPrinter printer = nullptr;
  OSStatus status = PMSessionGetCurrentPrinter(session, &printer);
  url = nullptr;
  if (status != noErr) return status;
  status = PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url);
  if (status != noErr) {
    url = nullptr;
    return status;
  }
  return CFURLGetFSRef(url, &ref) ? OSStatus(noErr) : OSStatus(fnfErr);
}
