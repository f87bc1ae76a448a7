// PDEPaneBase: what every pane object shares, so that a pane writes only
// what is its own. The plug-in's bundle with its resource map open, the
// localized title and, for a pane built from an interface file, the file's
// reference; the first steps of Initialize (the session's printer-info
// ticket, the parent pane kept) and its check that the printer's PPD is one
// the bundle lists; showing and hiding the pane's panel; the summary arrays
// made line by line; and the ticket writes of Sync, whose failures are
// returned and told on standard error. The plug-in skeleton (PDESkeleton.h)
// calls the pane object through what this class and the pane offer.
// Dialog thread only.
#pragma once

#include "platform/cfowned.h"
#include "platform/hitoolbox.h"
#include "platform/printing.h"
#include "plugin/Identity.h"

class PrinterInfoTicket;
class VEKJobTicket;
class VEKPPD;

class PDEPaneBase {
 public:
  // What sets one pane apart from the others.
  struct Traits {
    const char* name;       // starts each line told on standard error
    CFStringRef titleKey;   // the localized string of the pane's title
    UInt32 width, height;   // the pane's size
    bool interfaceFile;     // the pane is built from its interface file (CreateNIBFileName)
  };

  PDEPaneBase(const PDEPaneBase&) = delete;
  PDEPaneBase& operator=(const PDEPaneBase&) = delete;

  // Valid when the bundle was found, its resource map opened and, for a
  // pane built from an interface file, the file's reference was made.
  bool IsValid() const { return mValid; }
  // Owned by the pane.
  CFStringRef GetTitle() const { return mTitle; }
  void PaneSize(UInt32& width, UInt32& height) const;
  // Show and hide the pane's panel, when it has one.
  OSStatus Open();
  OSStatus Close();

 protected:
  // Finds the plug-in's bundle by its identifier, opens its resource map
  // (the current resource file stays as it was), records the bundle for the
  // localized strings, makes the interface-file reference when the pane has
  // one and takes the title.
  explicit PDEPaneBase(const Traits& traits);
  // Closes the resource map, disposes of the interface-file reference and
  // releases the title: after the pane's own members have gone.
  virtual ~PDEPaneBase();

  // Shows or hides the pane's panel; a pane without one does nothing.
  virtual void ShowPanel(bool shown);
  // What a pane's ShowPanel does with its panel, when it has one.
  template <class Panel>
  static void ShowOrHide(Panel* panel, bool shown) {
    if (!panel) return;
    if (shown)
      panel->Show();
    else
      panel->Hide();
  }

  // The first steps of Initialize: false (the pane does not apply) without
  // a session or its printer-info ticket; else the flags are cleared and the
  // session, the dialog's reference and the parent pane kept.
  bool BeginInitialize(PMPrintSession session, const PrinterInfoTicket& printerInfo, PMPDEFlags* flags,
                       PMPDERef ref, ControlRef parent);

  // Where the session's printer stands for this bundle. Unusable: the
  // printer info holds no compiled PPD, the PPD file or the bundle's printer
  // list cannot be had. NotListed: the list does not name the PPD. Listed:
  // the pane applies; url receives the PPD's location (borrowed).
  enum class Printer { Unusable, NotListed, Listed };
  Printer CheckPrinter(PMPrintSession session, PrinterInfoTicket& printerInfo, CFURLRef& url);

  // The model goes into the ticket under the bundle identifier; 0, or the
  // failure told with `what`.
  OSStatus SaveModel(VEKJobTicket& job, VEKPPD* model, const char* what) const;
  // The ticket's item of the injection file is written; 0, or the failure
  // told with `what`.
  OSStatus SaveJob(VEKJobTicket& job, const char* what) const;
  // The status a failed ticket call left, never 0 (a model beyond the saved
  // layout's limits leaves the ticket's status 0).
  static OSStatus FailureOf(const VEKJobTicket& job);
  // One line on standard error, "<name>: what (status)"; returns status.
  OSStatus Tell(const char* what, OSStatus status) const;

  // What a summary line maker did with the title and value it was given.
  enum class SummaryLine { Add, Skip, End };
  // Makes the summary arrays line by line: each call of `line` fills a new
  // title and value and says whether to add them, leave them out or stop
  // (an end says nothing was filled). The arrays go to titles and values
  // when they hold a line, or always with keepEmpty; -108 when memory runs
  // out. The outputs must be given.
  template <class LineMaker>
  static OSStatus MakeSummary(LineMaker&& line, CFArrayRef* titles, CFArrayRef* values, bool keepEmpty);

  Bundle mBundle;
  ResFileRefNum mResMap = -1;
  IBNibRef mNib = nullptr;
  PMPrintSession mSession = nullptr;
  PMPDERef mRef = 0;
  ControlRef mParent = nullptr;

 private:
  Traits mTraits;
  CFStringRef mTitle = nullptr;
  bool mValid = false;
};

template <class LineMaker>
OSStatus PDEPaneBase::MakeSummary(LineMaker&& line, CFArrayRef* titles, CFArrayRef* values, bool keepEmpty) {
  CFOwned<CFMutableArrayRef> titleList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFOwned<CFMutableArrayRef> valueList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  if (!titleList || !valueList) return memFullErr;
  for (;;) {
    CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    if (!title || !value) return memFullErr;
    const SummaryLine made = line(title.get(), value.get());
    if (made == SummaryLine::End) break;
    if (made == SummaryLine::Skip) continue;
    CFArrayAppendValue(titleList, title.get());
    CFArrayAppendValue(valueList, value.get());
  }
  if (!keepEmpty && CFArrayGetCount(titleList) == 0) return noErr;
  *titles = static_cast<CFArrayRef>(CFRetain(titleList.get()));
  *values = static_cast<CFArrayRef>(CFRetain(valueList.get()));
  return noErr;
}
