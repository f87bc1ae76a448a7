/*
 * Explains, as lines of text, why a printer's PPD may not suit the bundle. DiagnosePPD finds the
 * PPD through the print session and stops at the first problem with the file itself. It then
 * checks the PPD's *PCFileName against the bundle's printer list and adds the parser's errors.
 * Each parse uses the panes' options, and the error texts are read while the bundle's resource map
 * is current.
 */
#include "diagnose.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cfutil.h"
#include "platform/resources.h"
#include "plugin/PropertyListFile.h"
#include "ppd/LocatePPD.h"
#include "ppd/VEKPPD.h"

namespace pdehost {
namespace {

// How the panes read a PPD: hidden and parentless elements too.
constexpr _PARSE_OPTIONS_ kAsThePanesRead = _PARSE_OPTIONS_(kParseOrphans | kParseHidden);

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Names are joined by commas; an empty array, or one whose only name reads as empty, gives "no
// name".
std::string NamesOf(CFArrayRef names) {
  std::string list;
  for (CFIndex i = 0; i < CFArrayGetCount(names); ++i)
    list += (i ? ", " : "") + Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i)));
  return list.empty() ? "no name" : list;
}

// The file's problem, or "" when it is a file with something in it.
std::string FileProblem(const std::string& path) {
  struct stat info;
  // A failed stat tells a missing file (ENOENT) apart from any other error, which is reported with
  // its system text.
  if (stat(path.c_str(), &info) != 0)
    return errno == ENOENT ? "the PPD file " + path + " does not exist"
                           : "cannot read the PPD file " + path + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "the PPD " + path + " is not a file";
  if (info.st_size == 0) return "the PPD file " + path + " is empty";
  return "";
}

// The parse errors, in the order they were met, their texts from the
// bundle's resources (made current for the parse).
void ParseErrors(CFBundleRef bundle, CFURLRef url, std::vector<std::string>& out) {
  const ResFileRefNum saved = CurResFile();
  // The bundle's resource map is made current so the parser's error descriptions come from the
  // bundle; -1 means it did not open, and the current file is left as it was.
  const ResFileRefNum map = CFBundleOpenBundleResourceMap(bundle);
  if (map != -1) UseResFile(map);
  VEKPPD* document = new (std::nothrow) VEKPPD(url, kAsThePanesRead, nullptr);
  PPDXErrors* errors = document ? document->Errors() : nullptr;
  for (PPDXErrorObj* e = errors ? errors->First() : nullptr; e; e = errors->Next()) {
    std::string line = "PPD error " + std::to_string(e->Code()) + (e->IsFatal() ? " (fatal): " : ": ") +
                       (const char*)e->Description();
    if (const char* name = e->Text(); name && *name) line += " (" + std::string(name) + ")";
    out.push_back(line);
  }
  // Errors beyond those the list holds are only counted: Count 12 with Size 10 adds "and 2 more
  // PPD errors, not listed".
  if (errors && errors->Count() > errors->Size()) {
    const int64_t more = errors->Count() - errors->Size();
    out.push_back("and " + std::to_string(more) + " more PPD error" + (more == 1 ? "" : "s") + ", not listed");
  }
  if (document) document->Release();
  // The saved resource file is made current again before the bundle's map is closed, so the closed
  // map is not left current.
  UseResFile(saved);
  if (map != -1) CFBundleCloseBundleResourceMap(bundle, map);
}

// The *PCFileName the PPD carries, as the parser reads it ("" for none).
std::string PCFileNameOf(CFURLRef url) {
  VEKPPD* document = new (std::nothrow) VEKPPD(url, kAsThePanesRead, nullptr);
  const std::string name = document && document->PCFileName() ? document->PCFileName() : "";
  if (document) document->Release();
  return name;
}

}  // namespace

std::vector<std::string> DiagnosePPD(CFBundleRef bundle, PMPrintSession session) {
  CFURLRef url = nullptr;
  FSRef ref;
  const OSStatus found = GetPPDFile(session, url, ref);
  // Without a URL, the search status is all there is to report; a file problem likewise ends the
  // diagnosis, as no parse follows it.
  if (!url) return {"the printer has no PPD (" + std::to_string(found) + ")"};
  const std::string path = Text(Owned<CFStringRef>(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)).get());
  if (std::string problem = FileProblem(path); !problem.empty()) return {problem};

  std::vector<std::string> out;
  Owned<CFURLRef> bundleURL(CFBundleCopyBundleURL(bundle));
  Owned<CFURLRef> contents(
      bundleURL.get() ? CFURLCreateCopyAppendingPathComponent(nullptr, bundleURL.get(), CFSTR("Contents"), true)
                      : nullptr);
  // The printer list is read from the bundle's Contents folder; a missing list is reported, but
  // the parse errors are still gathered.
  PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
  if (!printers.IsValid()) {
    out.push_back("the bundle has no printer list (Contents/PrinterList.plist with a PCFILENAME array)");
  } else if (!PPDX::ValidateFileName(url, printers.GetNameArray(), nullptr)) {
    const std::string name = PCFileNameOf(url);
    out.push_back(name.empty() ? "the PPD has no *PCFileName, so it is in no printer list"
                               : "the PPD's *PCFileName " + Quoted(name) +
                                     " is not in the bundle's printer list (" + NamesOf(printers.GetNameArray()) +
                                     ")");
  }
  ParseErrors(bundle, url, out);
  if (out.empty())
    out.push_back("the PPD is in the bundle's printer list and reads without errors: the pane found nothing of its "
                  "own in it");
  return out;
}

}  // namespace pdehost
