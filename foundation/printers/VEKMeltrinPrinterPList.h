// VEKMeltrinPrinterPList: the user's preferences list of printer addresses,
// "~/Library/Preferences/VEK.MeltrinPrinter.plist", shared by the
// printer-status and colour plug-ins. Its root is a flat array of triples,
// one per printer in the order they were added:
//   printer name (string), server address (string: dotted IPv4 or a host
//   name, as typed), two-way communication (boolean).
// The file is outside input: it is read once, at construction, only up to
// kMaxPrinterListBytes, and every element is type-checked where it is used.
// Dialog thread only; no lock (two panes saving at once: the later wins).
#pragma once

#include "base/CString.h"
#include "platform/printing.h"
#include "plugin/PropertyListFile.h"

// Below the home folder.
constexpr const char* kMeltrinPrinterListPath = "/Library/Preferences/VEK.MeltrinPrinter.plist";
// A list of thousands of printers stays far below this.
constexpr CFIndex kMaxPrinterListBytes = 1 << 20;

class VEKMeltrinPrinterPList : public PropertyListFile {
 public:
  // Reads the file; a missing, unreadable, oversized or malformed file (or
  // one whose root is not an array) gives an empty list. Valid when the list
  // exists. Only a missing file or one read as a list may later be saved
  // over (see Save).
  VEKMeltrinPrinterPList();
  ~VEKMeltrinPrinterPList() override;

  bool IsValid() const { return mValid; }

  // The index of the printer's name element (0, 3, 6, ...), compared without
  // regard to case; found tells whether there is one. Not found: an index at
  // or past the end (0 without list). A name element that is not a string,
  // and an incomplete triple at the end, never match.
  CFIndex Exists(CFStringRef name, bool& found) const;
  // The printer's server address, owned by the list (not to be released;
  // valid until the list changes or goes); null when the printer is not
  // listed or its address element is not a string.
  CFStringRef Find(CFStringRef name) const;
  // The printer's two-way switch; false when not listed or not a boolean.
  bool getIPEnabled(CFStringRef name) const;
  // Sets the switch of a listed printer (true); false, nothing changed, when
  // the printer is not listed.
  bool setIPEnabled(CFStringRef name, bool on);
  // Replaces the address and switch of a listed printer (its name keeps the
  // spelling of its first entry) or appends a new triple. False when either
  // text is missing or cannot be converted from the application's encoding.
  bool Add(CString* name, CString* address, bool twoWay);
  // Writes the whole list over the file, atomically, creating the folders
  // below the home folder when they are missing. False when not written;
  // the file then keeps its previous contents. A file that was there but
  // could not be read as a list (unreadable, oversized, malformed, not an
  // array) is never written over: its printers would be lost.
  bool Save();

 private:
  CFMutableArrayRef mList = nullptr;
  bool mValid = false;
  bool mSavable = false;  // the file was missing or read as a list
};

// The session's current printer's name, owned by the printing system (not
// to be released); null without a session or a current printer.
CFStringRef GetCurrentPrinterName(PMPrintSession session);
