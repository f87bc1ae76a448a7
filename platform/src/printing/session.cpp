// Print sessions: data items, the current printer and the two tickets the
// session hands out through its data items.
#include "printing/session.h"

#include <cstdint>

namespace {

using Session = OpaquePMPrintSession;
using Printer = OpaquePMPrinter;
using Ticket = OpaquePMTicketRef;

// The session's data items, created as a mutable CF-type dictionary in PMCreateSession.
CFMutableDictionaryRef Items(Session* session) {
  return CFMutableDictionaryRef(session->data.get());
}

// Publishes ticket under the data item key as a number holding its reference.
OSStatus PublishTicket(Session* session, CFStringRef key, pm::Ref<Ticket>& slot,
                       pm::Ref<Ticket> ticket) {
  // The ticket's address is stored as a signed 64-bit number. A caller that reads it back gets a
  // reference that pm::Lookup checks before it is used.
  int64_t reference = int64_t(reinterpret_cast<intptr_t>(ticket.get()));
  pm::CFOwned number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &reference));
  if (!number) return memFullErr;
  // The number is set first. If it cannot be made, neither the dictionary nor the slot changes.
  // Assigning the slot releases any earlier ticket.
  CFDictionarySetValue(Items(session), key, number.get());
  slot = std::move(ticket);
  return noErr;
}

// The printer-info ticket of printer: the compiled-PPD item when it has a PPD.
OSStatus MakePrinterInfo(Printer* printer, pm::Ref<Ticket>& out) {
  pm::Ref<Ticket> ticket(pm::NewTicket(kPMPrinterInfoTicketType));
  if (!ticket.get()) return memFullErr;
  if (auto path = static_cast<CFStringRef>(printer->ppdPath.get())) {
    // Two passes. The first CFStringGetBytes, given a null buffer, only measures the UTF-8 length
    // into used, and the second fills data of exactly that length. For example, ten ASCII
    // characters plus one two-byte character give length 11 and used 12. No terminating zero is
    // written, and ppdOpenCompiledPPDFromTicket takes the path's size from the data length.
    CFIndex used = 0;
    CFIndex length = CFStringGetLength(path);
    CFStringGetBytes(path, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0,
                     &used);
    pm::CFOwned bytes(CFDataCreateMutable(nullptr, 0));
    if (!bytes) return memFullErr;
    CFDataSetLength(CFMutableDataRef(bytes.get()), used);
    CFStringGetBytes(path, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                     CFDataGetMutableBytePtr(CFMutableDataRef(bytes.get())), used, nullptr);
    // The item is stored locked, so a later write or delete of this key in this ticket gets
    // kPMLockIgnored.
    OSStatus status = PMTicketSetCFData(ticket.get(), CFSTR("com.apple.print.PrintingManager"),
                                        kPMPrinterInfoCompiledPPDKey, CFDataRef(bytes.get()),
                                        true);
    if (status != noErr) return status;
  }
  out = std::move(ticket);
  return noErr;
}

}  // namespace

extern "C" {

OSStatus PMCreateSession(PMPrintSession* printSession) {
  if (!printSession) return paramErr;
  // On each early return the Refs release the half-built session and settings ticket. Only detach
  // hands the single reference to the caller.
  pm::Ref<Session> session(pm::Make<Session>());
  if (!session.get()) return memFullErr;
  session.get()->data.reset(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  pm::Ref<Ticket> settings(pm::NewTicket(kPMPrintSettingsTicketType));
  // The data dictionary and the settings ticket are checked together, so either one being null
  // gives memFullErr.
  if (!session.get()->data || !settings.get()) return memFullErr;
  OSStatus status = PublishTicket(session.get(), kPMSessionPrintSettingsTicketKey,
                                  session.get()->printSettings, std::move(settings));
  if (status != noErr) return status;
  *printSession = session.detach();
  return noErr;
}

OSStatus PMSessionGetDataFromSession(PMPrintSession ref, CFStringRef key, CFTypeRef* data) {
  Session* session = pm::Lookup<Session>(ref);
  if (!session) return kPMInvalidPrintSession;
  if (!key || !data) return paramErr;
  *data = CFDictionaryGetValue(Items(session), key);
  return *data ? OSStatus(noErr) : OSStatus(kPMKeyNotFound);
}

OSStatus PMSessionSetDataInSession(PMPrintSession ref, CFStringRef key, CFTypeRef data) {
  Session* session = pm::Lookup<Session>(ref);
  if (!session) return kPMInvalidPrintSession;
  if (CFGetTypeID(key) != CFStringGetTypeID() || !data) return paramErr;
  CFDictionarySetValue(Items(session), key, data);
  return noErr;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession ref, PMPrinter* currentPrinter) {
  Session* session = pm::Lookup<Session>(ref);
  if (!session) return kPMInvalidPrintSession;
  if (!currentPrinter) return paramErr;
  // A new session has no printer until PMSessionSetCurrentPMPrinter succeeds.
  if (!session->printer.get()) return kPMNoDefaultPrinter;
  *currentPrinter = session->printer.get();
  return noErr;
}

OSStatus PMSessionSetCurrentPMPrinter(PMPrintSession ref, PMPrinter printerRef) {
  Session* session = pm::Lookup<Session>(ref);
  if (!session) return kPMInvalidPrintSession;
  Printer* printer = pm::Lookup<Printer>(printerRef);
  if (!printer) return kPMInvalidPrinter;
  pm::Ref<Ticket> info;
  // The printer-info ticket is built and published before the printer is retained. A failure at
  // either step leaves the previous printer and its info ticket in place.
  if (OSStatus status = MakePrinterInfo(printer, info)) return status;
  if (OSStatus status = PublishTicket(session, kPMSessionPrinterInfoTicketKey,
                                      session->printerInfo, std::move(info)))
    return status;
  // The session takes its own reference, so the caller still owns the one it passed in.
  session->printer = pm::Ref<Printer>::Retained(printer);
  return noErr;
}

OSStatus PMSessionSetPrintSettingsTicket(PMPrintSession ref, PMTicketRef ticketRef) {
  Session* session = pm::Lookup<Session>(ref);
  if (!session) return kPMInvalidPrintSession;
  Ticket* ticket = pm::Lookup<Ticket>(ticketRef);
  if (!ticket) return kPMInvalidTicket;
  // Retained, so the caller keeps its reference and the session holds another. The slot assignment
  // in PublishTicket releases the previous settings ticket.
  return PublishTicket(session, kPMSessionPrintSettingsTicketKey, session->printSettings,
                       pm::Ref<Ticket>::Retained(ticket));
}

OSStatus PMPrinterCreateWithPPD(CFStringRef name, CFStringRef ppdPath, PMPrinter* printerOut) {
  if (!printerOut || CFGetTypeID(name) != CFStringGetTypeID()) return paramErr;
  if (ppdPath && CFGetTypeID(ppdPath) != CFStringGetTypeID()) return paramErr;
  pm::Ref<Printer> printer(pm::Make<Printer>());
  if (!printer.get()) return memFullErr;
  // The name is copied, so later edits to a caller's mutable string do not reach the printer.
  printer.get()->name.reset(CFStringCreateCopy(nullptr, name));
  if (!printer.get()->name) return memFullErr;
  if (ppdPath) {
    printer.get()->ppdURL.reset(
        CFURLCreateWithFileSystemPath(nullptr, ppdPath, kCFURLPOSIXPathStyle, false));
    // A path that cannot become a file URL is treated as a parameter error, not as running out of
    // memory.
    if (!printer.get()->ppdURL) return paramErr;
    // The absolute path, as the printer-info ticket names it.
    printer.get()->ppdPath.reset(
        CFURLCopyFileSystemPath(CFURLRef(printer.get()->ppdURL.get()), kCFURLPOSIXPathStyle));
    if (!printer.get()->ppdPath) return memFullErr;
  }
  *printerOut = printer.detach();
  return noErr;
}

CFStringRef PMPrinterGetName(PMPrinter ref) {
  Printer* printer = pm::Lookup<Printer>(ref);
  return printer ? static_cast<CFStringRef>(printer->name.get()) : nullptr;
}

// The ID is the same string as the name.
CFStringRef PMPrinterGetID(PMPrinter ref) { return PMPrinterGetName(ref); }

OSStatus PMPrinterGetDescriptionURL(PMPrinter ref, CFStringRef descriptionType,
                                    CFURLRef* fileURL) {
  Printer* printer = pm::Lookup<Printer>(ref);
  if (!printer) return kPMInvalidPrinter;
  // Only the PPD description type is served. The URL is returned without a retain.
  if (!fileURL || !CFEqual(descriptionType, kPMPPDDescriptionType)) return paramErr;
  // A printer created without a PPD path reports kPMKeyNotFound.
  if (!printer->ppdURL) return kPMKeyNotFound;
  *fileURL = static_cast<CFURLRef>(printer->ppdURL.get());
  return noErr;
}

}  // extern "C"
