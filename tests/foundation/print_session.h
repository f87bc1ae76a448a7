// A print session in memory for the foundation tests: a current printer with
// a PPD, as the printing system would set it up.
#pragma once

#include <cstdint>

#include "platform/printing.h"

class TestPrintSession {
 public:
  // Without a printer name the session has no current printer.
  explicit TestPrintSession(const char* printer = nullptr, const char* ppdPath = nullptr) {
    PMCreateSession(&mSession);
    if (!printer) return;
    CFStringRef name = CFStringCreateWithCString(nullptr, printer, kCFStringEncodingUTF8);
    CFStringRef path =
        ppdPath ? CFStringCreateWithCString(nullptr, ppdPath, kCFStringEncodingUTF8) : nullptr;
    PMPrinter current = nullptr;
    if (PMPrinterCreateWithPPD(name, path, &current) == noErr) {
      PMSessionSetCurrentPMPrinter(mSession, current);
      PMRelease(current);
    }
    CFRelease(name);
    if (path) CFRelease(path);
  }
  ~TestPrintSession() { PMRelease(mSession); }
  TestPrintSession(const TestPrintSession&) = delete;
  TestPrintSession& operator=(const TestPrintSession&) = delete;

  operator PMPrintSession() const { return mSession; }

  // The ticket the session hands out under a data item key.
  PMTicketRef Ticket(CFStringRef key) const {
    CFTypeRef item = nullptr;
    long value = 0;
    if (PMSessionGetDataFromSession(mSession, key, &item) != noErr ||
        !CFNumberGetValue(CFNumberRef(item), kCFNumberLongType, &value))
      return nullptr;
    return reinterpret_cast<PMTicketRef>(value);
  }
  PMTicketRef Settings() const { return Ticket(kPMSessionPrintSettingsTicketKey); }

  // Replaces a session data item by a number.
  void SetNumber(CFStringRef key, long value) {
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberLongType, &value);
    PMSessionSetDataInSession(mSession, key, number);
    CFRelease(number);
  }

 private:
  PMPrintSession mSession = nullptr;
};
