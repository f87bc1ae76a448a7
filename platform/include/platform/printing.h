// Printing Manager subset of the platform stand-in: print sessions, printers,
// job tickets, the system PPD library's check of a compiled PPD, and the
// print-dialog-extension plug-in interface.
//
// A print session holds named data items (CF objects), the current printer
// and two tickets. It hands its tickets out through the data items
// "PMPrintSettingsTicket" and "PMPrinterInfoTicket": each is a CFNumber whose
// value is the ticket reference (pointer-sized here). A ticket is a set of
// top-level items keyed by string, each a CFString, CFData or 32-bit integer
// stored for a client identifier with a locked flag.
//
// Every session, printer and ticket is registered while it lives, so that a
// reference read back from a number is checked before use: a call given a
// reference that is not a live object of the right kind fails with
// kPMInvalidTicket (tickets), kPMInvalidPrintSession or kPMInvalidPrinter.
//
// Threads: the objects are the print dialog's; calls on one session or
// ticket come from one thread at a time. Retain and release are safe from
// any thread.
#pragma once

#include "platform/corefoundation.h"

extern "C" {

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMTicketRef* PMTicketRef;
typedef struct OpaquePMCompiledPPD* PMCompiledPPDRef;
typedef const void* PMObject;

enum {
  kPMGeneralError = -30870,
  kPMNoDefaultPrinter = -30872,
  kPMInvalidPrintSettings = -30875,
  kPMValueOutOfRange = -30877,
  kPMLockIgnored = -30878,
  kPMInvalidPrintSession = -30879,
  kPMInvalidPrinter = -30880,
  kPMInvalidKey = -30888,
  kPMInvalidValue = -30889,
  kPMInvalidTicket = -30891,
  kPMInvalidIndex = -30892,
  kPMInvalidType = -30893,
  kPMInvalidPDEContext = -9530,
  kPMKeyNotFound = -9589,
};

// Ticket items are addressed at the top level only.
enum : UInt32 { kPMTopLevel = 0 };

#define kPMPrintSettingsTicketType CFSTR("com.apple.print.PrintSettingsTicket")
#define kPMPrinterInfoTicketType CFSTR("com.apple.print.PrinterInfoTicket")
#define kPMSessionPrintSettingsTicketKey CFSTR("PMPrintSettingsTicket")
#define kPMSessionPrinterInfoTicketKey CFSTR("PMPrinterInfoTicket")
// The printer-info ticket's item for the compiled PPD: here a CFData holding
// the PPD's POSIX path in UTF-8. Present only when the printer has a PPD.
#define kPMPrinterInfoCompiledPPDKey CFSTR("com.apple.print.PrinterInfo.PMCompiledPPD")
#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

// ---- Objects -------------------------------------------------------------

// Sessions and printers: adds or gives back one reference; the last release
// disposes of the object (a session releases its tickets and printer).
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

// ---- Sessions ------------------------------------------------------------

// A new session without printer, with an empty print-settings ticket and no
// printer-info ticket. The caller releases it with PMRelease.
OSStatus PMCreateSession(PMPrintSession* printSession);

// The session's data item under key (borrowed: the session keeps it);
// kPMKeyNotFound when there is none, *data left null.
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key,
                                     CFTypeRef* data);
// Stores (retains) data under key, replacing an item.
OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data);

// The current printer (borrowed); kPMNoDefaultPrinter when none is chosen.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter);
// Makes printer current (retained) and gives the session a new printer-info
// ticket for it; the previous printer-info ticket is released.
OSStatus PMSessionSetCurrentPMPrinter(PMPrintSession printSession, PMPrinter printer);

// Stand-in only (the host plays the printing system): replaces the session's
// print-settings ticket (retained); the previous one is released.
OSStatus PMSessionSetPrintSettingsTicket(PMPrintSession printSession, PMTicketRef ticket);

// ---- Printers ------------------------------------------------------------

// Stand-in only: a printer with the given queue name and PPD file (a POSIX
// path, relative ones taken against the current folder, or null for a
// printer without PPD). The caller releases it.
OSStatus PMPrinterCreateWithPPD(CFStringRef name, CFStringRef ppdPath, PMPrinter* printer);
// The printer's name; here the same as its queue name. Borrowed.
CFStringRef PMPrinterGetName(PMPrinter printer);
// The printer's queue name. Borrowed.
CFStringRef PMPrinterGetID(PMPrinter printer);
// The file URL of the printer's description of the type; only
// kPMPPDDescriptionType is known (paramErr for others). The printer keeps
// the URL: the caller does not release it. kPMKeyNotFound for a printer
// without PPD. The file itself need not exist.
OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                    CFURLRef* fileURL);

// ---- Tickets -------------------------------------------------------------

// A new empty ticket of the type; the caller releases it.
OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType, PMTicketRef* newTicket);
OSStatus PMTicketRetain(PMTicketRef ticket);
OSStatus PMTicketRelease(PMTicketRef ticket);
// The ticket's type (borrowed).
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType);

// Item reads. The value is borrowed (the ticket keeps it). kPMKeyNotFound
// when there is no such item, kPMInvalidType when the item holds another
// kind of value, kPMInvalidIndex for a node other than kPMTopLevel; the
// output is left untouched on failure.
OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                             CFStringRef key, CFStringRef* value);
OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, CFDataRef* value);
OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, SInt32* value);

// Item writes: store a copy of value under key for the client, replacing an
// item of any kind. paramErr for a missing client, key or value;
// kPMLockIgnored (nothing changed) when the existing item is locked.
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFStringRef value, Boolean locked);
OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           CFDataRef value, Boolean locked);
OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           SInt32 value, Boolean locked);
// Removes the item; kPMKeyNotFound when there is none, kPMLockIgnored when
// it is locked.
OSStatus PMTicketDeleteItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                            CFStringRef key);

// Stand-in only: the ticket's whole content as a new dictionary the caller
// releases, in the form a property-list file keeps it:
//   "Type"  -> the ticket type (string)
//   "Items" -> dictionary: item key -> dictionary
//                "Client" (string), "Locked" (boolean),
//                "Value" (string, data or integer)
OSStatus PMTicketCopyDictionary(PMTicketRef ticket, CFDictionaryRef* dictionary);
// Stand-in only: a new ticket from that form. The dictionary may come from a
// file: anything not exactly of that shape (an integer outside 32 bits
// included) gives kPMInvalidValue and no ticket.
OSStatus PMTicketCreateFromDictionary(CFDictionaryRef dictionary, PMTicketRef* newTicket);

// ---- The system PPD library ----------------------------------------------

// Opens the compiled PPD named by the printer-info ticket's
// kPMPrinterInfoCompiledPPDKey item, through libcups ppdOpenFile. The caller
// closes it with ppdCloseCompiledPPDFromTicket. kPMKeyNotFound or
// kPMInvalidType for a missing or malformed item, fnfErr (-43) when the file
// cannot be opened, kPMGeneralError when it is not a PPD.
OSStatus ppdOpenCompiledPPDFromTicket(PMTicketRef printerInfoTicket, PMCompiledPPDRef* ppd);
OSStatus ppdCloseCompiledPPDFromTicket(PMCompiledPPDRef ppd);

// ---- Print-dialog extensions ---------------------------------------------

typedef struct OpaqueControlRef* ControlRef;  // as in the interface toolbox

// The plug-in type of print-dialog extensions, and the interface they answer.
#define kDialogExtensionTypeIDStr "BCB07250-E57F-11D3-8CA6-0050E4603277"
#define kDialogExtensionIntfIDStr "A996FD7E-B738-11D3-8519-0050E4603277"

typedef struct PMPlugInAPIVersion {
  UInt32 buildVersionMajor;
  UInt32 buildVersionMinor;
  UInt32 baseVersionMajor;
  UInt32 baseVersionMinor;
} PMPlugInAPIVersion;

struct PMPlugInHeaderInterface;
typedef OSStatus (*PMPlugInRetainProcPtr)(struct PMPlugInHeaderInterface* obj);
typedef OSStatus (*PMPlugInReleaseProcPtr)(struct PMPlugInHeaderInterface** objPtr);
typedef OSStatus (*PMPlugInGetAPIVersionProcPtr)(struct PMPlugInHeaderInterface* obj,
                                                 PMPlugInAPIVersion* versionPtr);

// The first three operations of every printing plug-in interface.
typedef struct PMPlugInHeader {
  PMPlugInRetainProcPtr Retain;
  PMPlugInReleaseProcPtr Release;
  PMPlugInGetAPIVersionProcPtr GetAPIVersion;
} PMPlugInHeader;

typedef struct PMPlugInHeaderInterface {
  const PMPlugInHeader* vtable;
} PMPlugInHeaderInterface;

// The pane object a dialog extension hands out from Prologue.
typedef struct OpaquePMPDEContext* PMPDEContext;
typedef UInt32 PMPDEFlags;
typedef long PMPDERef;  // a reference: pointer-sized

typedef OSStatus (*PMPDEPrologueProcPtr)(PMPDEContext* context, OSType* creator,
                                         CFStringRef* paneKind, CFStringRef* title, UInt32* maxH,
                                         UInt32* maxV);
typedef OSStatus (*PMPDEInitializeProcPtr)(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref,
                                           ControlRef parentUserPane, PMPrintSession printSession);
typedef OSStatus (*PMPDESyncProcPtr)(PMPDEContext context, PMPrintSession printSession,
                                     Boolean reinitializePlugIn);
typedef OSStatus (*PMPDEGetSummaryTextProcPtr)(PMPDEContext context, CFArrayRef* titleArray,
                                               CFArrayRef* summaryArray);
typedef OSStatus (*PMPDEOpenProcPtr)(PMPDEContext context);
typedef OSStatus (*PMPDECloseProcPtr)(PMPDEContext context);
typedef OSStatus (*PMPDETerminateProcPtr)(PMPDEContext context, OSStatus status);

// The ten operations of the interface, in this order.
typedef struct PlugInIntfVTable {
  PMPlugInHeader plugInHeader;
  PMPDEPrologueProcPtr Prologue;
  PMPDEInitializeProcPtr Initialize;
  PMPDESyncProcPtr Sync;
  PMPDEGetSummaryTextProcPtr GetSummaryText;
  PMPDEOpenProcPtr Open;
  PMPDECloseProcPtr Close;
  PMPDETerminateProcPtr Terminate;
} PlugInIntfVTable;

}  // extern "C"
