/*
 * Links the print session to a parsed PPD. GetPPDFile asks the session for its current printer and
 * that printer's PPD URL and file reference. SetupPPD opens that URL as a VEKPPD checked against
 * the bundle's printer list. GetScrollPane looks up a page property in an opened document and
 * hands back its scroll pane.
 */
#include "ppd/LocatePPD.h"

#include <new>

#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/PPDXProperty.h"
#include "ppd/VEKPPD.h"

namespace {

// Every plug-in keeps hidden and parentless elements; the display filter
// decides what a pane shows of them.
constexpr _PARSE_OPTIONS_ kPDEParseOptions = _PARSE_OPTIONS_(kParseOrphans | kParseHidden);

}  // namespace

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& ref) {
  PMPrinter printer = nullptr;
  OSStatus status = PMSessionGetCurrentPrinter(session, &printer);
  // Cleared before any status check, so every failure leaves url null except fnfErr, where the URL
  // exists but has no file reference.
  url = nullptr;
  if (status != noErr) return status;
  status = PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url);
  if (status != noErr) {
    url = nullptr;
    return status;
  }
  return CFURLGetFSRef(url, &ref) ? OSStatus(noErr) : OSStatus(fnfErr);
}

VEKPPD* SetupPPD(PMPrintSession session, CFStringRef bundleIdentifier) {
  CFURLRef url = nullptr;
  FSRef ref;
  if (GetPPDFile(session, url, ref) != noErr) return nullptr;
  CFURLRef contents = CreatePDEContentsURL(bundleIdentifier);
  if (!contents) return nullptr;
  VEKPPD* document = nullptr;
  {
    // The list object lives only in this block, so its name array is used only while constructing
    // the document.
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    if (printers.IsValid()) {
      document = new (std::nothrow) VEKPPD(url, kPDEParseOptions, printers.GetNameArray());
    }
  }
  // contents came from a Create call and is released on every path past its null check.
  CFRelease(contents);
  return document;
}

bool GetScrollPane(VEKPPD& document, const char* pageKeyword, PPDXScrollPane*& pane) {
  pane = nullptr;
  PPDXProperties* pages = document.GetProperties();
  PPDXProperty* page = pages ? pages->Find(pageKeyword, true) : nullptr;
  if (page) pane = page->GetScrollDown();
  return pane != nullptr;
}
