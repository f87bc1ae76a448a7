// Finding the PPD of the printer chosen in the Print dialog. Called from the
// panes' Initialize and Sync on the print dialog's event thread.
#pragma once

#include "platform/corefoundation.h"
#include "platform/printing.h"
#include "platform/system/files.h"

// The current printer's PPD: url names it (borrowed from the printing
// system; the caller does not release it) and ref is its file reference.
// 0 on success; the printing system's status when there is no current printer
// or it has no PPD (url null); fnfErr (-43) when the file is not there (url
// set).
OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref);
