// The system PPD library's check of a printer's compiled PPD: the PPD named
// by the printer-info ticket is opened with libcups.
#include <string>

// ppdOpenFile is the library's documented way to read a PPD; its deprecation
// is about printing through PPDs, not the check made here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "platform/system/files.h"
#include "printing/pm_object.h"

struct OpaquePMCompiledPPD final : pm::Object {
  static constexpr pm::Kind kKind = pm::Kind::kCompiledPPD;
  explicit OpaquePMCompiledPPD(ppd_file_t* file) : Object(kKind, this), ppd(file) {}
  ~OpaquePMCompiledPPD() override { ppdClose(ppd); }

  ppd_file_t* ppd;
};

extern "C" {

OSStatus ppdOpenCompiledPPDFromTicket(PMTicketRef printerInfoTicket, PMCompiledPPDRef* ppd) {
  if (!ppd) return paramErr;
  CFDataRef item = nullptr;
  OSStatus status = PMTicketGetCFData(printerInfoTicket, kPMTopLevel, kPMTopLevel,
                                      kPMPrinterInfoCompiledPPDKey, &item);
  if (status != noErr) return status;
  auto* bytes = reinterpret_cast<const char*>(CFDataGetBytePtr(item));
  std::string path(bytes ? bytes : "", size_t(CFDataGetLength(item)));
  if (path.empty() || path.find('\0') != std::string::npos) return kPMInvalidType;
  ppd_file_t* file = ppdOpenFile(path.c_str());
  if (!file) {
    int line = 0;
    return ppdLastError(&line) == PPD_FILE_OPEN_ERROR ? OSStatus(fnfErr) : kPMGeneralError;
  }
  OpaquePMCompiledPPD* compiled = pm::Make<OpaquePMCompiledPPD>(file);
  if (!compiled) {
    ppdClose(file);
    return memFullErr;
  }
  *ppd = compiled;
  return noErr;
}

OSStatus ppdCloseCompiledPPDFromTicket(PMCompiledPPDRef ref) {
  OpaquePMCompiledPPD* compiled = pm::Lookup<OpaquePMCompiledPPD>(ref);
  if (!compiled) return paramErr;
  compiled->release();
  return noErr;
}

}  // extern "C"

#pragma GCC diagnostic pop
