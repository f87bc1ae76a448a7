// Finding the PPD of the printer chosen in the Print dialog and opening it
// as a document. Called from the panes' Initialize and Sync on the print
// dialog's event thread.
#pragma once

#include "platform/corefoundation.h"
#include "platform/printing.h"
#include "platform/system/files.h"

class PPDXScrollPane;
class VEKPPD;

// The current printer's PPD: url names it (borrowed from the printing
// system; the caller does not release it) and ref is its file reference.
// 0 on success; the printing system's status when there is no current printer
// or it has no PPD (url null); fnfErr (-43) when the file is not there (url
// set).
OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref);

// The current printer's PPD as a document checked against the printer list
// of the bundle with that identifier ("PrinterList.plist" in its Contents
// folder), parsed, keeping hidden and parentless elements, when its *PCFileName is listed. The
// caller owns the result (and gives it back with Release) and uses it only
// when IsValidPrinterName() and IsValidPPD() are true. Null when there is
// no current printer or PPD file, no such bundle or printer list, or no
// memory.
VEKPPD* SetupPPD(PMPrintSession session, CFStringRef bundleIdentifier);

// The scroll pane of the property page whose keyword is exactly
// pageKeyword, in pane (null otherwise); true when there is one.
bool GetScrollPane(VEKPPD& document, const char* pageKeyword, PPDXScrollPane*& pane);
