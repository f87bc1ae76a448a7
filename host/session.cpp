/*
 * Builds the print session a run uses and moves its print-settings ticket between the session and
 * XML property-list files. The PrintSession constructor makes the session, then an optional
 * current printer, then loads the ticket file if it exists, stopping at the first failure with
 * mError set and mValid false. SaveSettings writes the ticket back, so a later run can load it.
 * Report prints the ticket's items sorted by key, secrets hidden, and decodes each injection file
 * an item names.
 */
#include "session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cfutil.h"
#include "plugin/PropertyListFile.h"
#include "ticket/InjectionFile.h"
#include "ticket/JobTicket.h"

namespace pdehost {
namespace {

// Returns a new string the caller releases (the Core Foundation Create rule), or null when the
// text is not valid UTF-8.
CFStringRef NewString(const std::string& text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// The path is taken as a file, not a directory; null when no URL can be made, which every caller
// checks.
CFURLRef NewFileURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false);
}

// Printable runs before Hide because the secrets also keep their Printable forms, so a secret
// shown with escapes is still found.
void ReportInjectionFile(CFStringRef path, const SecretTexts& hidden, std::ostream& out) {
  Owned<CFURLRef> url(NewFileURL(Text(path)));
  CFDataRef bytes = nullptr;
  SInt32 error = 0;
  // error stays 0 when no URL could be made, so that case prints "(0)".
  if (!url.ref || !CFURLCreateDataAndPropertiesFromResource(nullptr, url.ref, &bytes, nullptr,
                                                            nullptr, &error)) {
    out << "    injection file unreadable (" << error << ")\n";
    return;
  }
  // Ownership is taken only after a successful read, since a failed read leaves bytes null.
  Owned<CFDataRef> owned(bytes);
  std::vector<InjectionEntry> entries;
  if (!ReadInjectionFileData(bytes, entries)) {
    out << "    injection file malformed\n";
    return;
  }
  for (const InjectionEntry& entry : entries)
    out << "    site " << entry.site << ": " << hidden.Hide(Printable(entry.bytes.data(), entry.bytes.size()))
        << "\n";
}

// Prints one item as key = value (client name, plus "locked"): strings quoted and hidden, data as
// a byte count, any other value read as a 32-bit number.
void ReportItem(CFStringRef key, CFDictionaryRef item, const SecretTexts& hidden, std::ostream& out) {
  CFTypeRef value = CFDictionaryGetValue(item, CFSTR("Value"));
  out << "  " << Text(key) << " = ";
  CFTypeID type = CFGetTypeID(value);
  // Only a string under a "VEK.PSData." key names an injection file; its entries follow the item's
  // own line.
  const bool injectionFile = type == CFStringGetTypeID() && CFStringHasPrefix(key, CFSTR("VEK.PSData."));
  if (type == CFStringGetTypeID()) {
    // The path of an injection file is the system's own, never the user's.
    const std::string text = Text(CFStringRef(value));
    out << "\"" << (injectionFile ? text : hidden.Hide(text)) << "\"";
  } else if (type == CFDataGetTypeID()) {
    out << "data, " << CFDataGetLength(CFDataRef(value)) << " bytes";
  } else {
    SInt32 number = 0;
    CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &number);
    out << number;
  }
  out << " (client " << Text(CFStringRef(CFDictionaryGetValue(item, CFSTR("Client"))));
  // Only an exact kCFBooleanTrue counts; a missing Locked entry adds nothing.
  if (CFDictionaryGetValue(item, CFSTR("Locked")) == kCFBooleanTrue) out << ", locked";
  out << ")\n";
  if (injectionFile) ReportInjectionFile(CFStringRef(value), hidden, out);
}

// Orders the items by key, so that reports are stable.
void CollectKey(const void* key, const void*, void* context) {
  // The keys are borrowed, not retained; they stay valid while Report holds the copied dictionary.
  static_cast<std::vector<CFStringRef>*>(context)->push_back(static_cast<CFStringRef>(key));
}

}  // namespace

// On success *ticket is a new ticket the caller must release, as the PrintSession constructor does
// with PMTicketRelease.
bool LoadTicketFile(const std::string& path, PMTicketRef* ticket, std::string& error) {
  Owned<CFURLRef> url(NewFileURL(path));
  CFDataRef bytes = nullptr;
  SInt32 status = 0;
  if (!url.ref ||
      !CFURLCreateDataAndPropertiesFromResource(nullptr, url.ref, &bytes, nullptr, nullptr, &status)) {
    error = "cannot read " + path + " (" + std::to_string(status) + ")";
    return false;
  }
  Owned<CFDataRef> owned(bytes);
  CFErrorRef unread = nullptr;
  Owned<CFPropertyListRef> plist(
      CFPropertyListCreateWithData(nullptr, bytes, kCFPropertyListImmutable, nullptr, &unread));
  // A parse failure is detected by the returned error, which is released after its description is
  // copied.
  if (unread) {
    Owned<CFStringRef> why(CFErrorCopyDescription(unread));
    CFRelease(unread);
    error = path + " is not a ticket file (" + Text(why.ref) + ")";
    return false;
  }
  // A well-formed property list of another kind, such as an array, is still refused.
  if (CFGetTypeID(plist.ref) != CFDictionaryGetTypeID()) {
    error = path + " is not a ticket file";
    return false;
  }
  OSStatus made = PMTicketCreateFromDictionary(CFDictionaryRef(plist.ref), ticket);
  if (made != noErr) {
    error = path + " is not a ticket file (" + std::to_string(made) + ")";
    return false;
  }
  return true;
}

bool SaveTicketFile(PMTicketRef ticket, const std::string& path, std::string& error) {
  CFDictionaryRef form = nullptr;
  OSStatus status = PMTicketCopyDictionary(ticket, &form);
  if (status != noErr) {
    error = "cannot read the ticket (" + std::to_string(status) + ")";
    return false;
  }
  Owned<CFDictionaryRef> owned(form);
  Owned<CFDataRef> bytes(
      CFPropertyListCreateData(nullptr, form, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  Owned<CFURLRef> url(NewFileURL(path));
  SInt32 written = 0;
  // One message covers a failed serialisation, URL or write; written stays 0 unless the write
  // itself reports a status.
  if (!bytes.ref || !url.ref || !WriteUserDataFile(url.ref, bytes.ref, &written)) {
    error = "cannot write " + path + " (" + std::to_string(written) + ")";
    return false;
  }
  return true;
}

PrintSession::PrintSession(const SessionOptions& options) : mSettingsFile(options.settingsFile) {
  if (PMCreateSession(&mSession) != noErr) {
    mSession = nullptr;
    mError = "cannot make a print session";
    return;
  }
  if (!options.printer.empty()) {
    Owned<CFStringRef> name(NewString(options.printer));
    Owned<CFStringRef> ppd(options.ppd.empty() ? nullptr : NewString(options.ppd));
    PMPrinter printer = nullptr;
    OSStatus status = PMPrinterCreateWithPPD(name.ref, ppd.ref, &printer);
    if (status == noErr) {
      status = PMSessionSetCurrentPMPrinter(mSession, printer);
      // The printer is released on both paths, so a failed set leaks no reference.
      PMRelease(printer);
    }
    if (status != noErr) {
      mError = "cannot make printer " + options.printer + " (" + std::to_string(status) + ")";
      return;
    }
  }
  struct stat info;
  // A ticket file that stat cannot find is skipped rather than failed, so a first run starts from
  // the session's own ticket and SaveSettings later creates the file.
  if (!mSettingsFile.empty() && stat(mSettingsFile.c_str(), &info) == 0) {
    PMTicketRef ticket = nullptr;
    // LoadTicketFile writes its reason straight into mError.
    if (!LoadTicketFile(mSettingsFile, &ticket, mError)) return;
    OSStatus status = PMSessionSetPrintSettingsTicket(mSession, ticket);
    PMTicketRelease(ticket);
    if (status != noErr) {
      mError = "cannot use the ticket of " + mSettingsFile;
      return;
    }
  }
  // Reached only when every step asked for succeeded.
  mValid = true;
}

PrintSession::~PrintSession() {
  if (mSession) PMRelease(mSession);
}

PMTicketRef PrintSession::Settings() const {
  return mSession ? PrintSettingsTicket(mSession).GetTicketRef() : nullptr;
}

bool PrintSession::SaveSettings() {
  // With no ticket file there is nothing to write, and that counts as success.
  if (mSettingsFile.empty()) return true;
  return SaveTicketFile(Settings(), mSettingsFile, mError);
}

void PrintSession::Report(std::ostream& out, const SecretTexts& hidden) const {
  CFDictionaryRef form = nullptr;
  // A ticket whose dictionary cannot be copied gives only the "none" line.
  if (PMTicketCopyDictionary(Settings(), &form) != noErr) {
    out << "print settings: none\n";
    return;
  }
  Owned<CFDictionaryRef> owned(form);
  // Each entry under Items is a dictionary holding Value, Client and possibly Locked, as
  // ReportItem reads them.
  auto items = CFDictionaryRef(CFDictionaryGetValue(form, CFSTR("Items")));
  std::vector<CFStringRef> keys;
  CFDictionaryApplyFunction(items, CollectKey, &keys);
  // A case-sensitive comparison with no options gives the same order on every run, whatever the
  // dictionary's own order.
  std::sort(keys.begin(), keys.end(), [](CFStringRef a, CFStringRef b) {
    return CFStringCompare(a, b, 0) == kCFCompareLessThan;
  });
  // For example one key prints "print settings: 1 item" and three print "print settings: 3 items".
  out << "print settings: " << keys.size() << (keys.size() == 1 ? " item\n" : " items\n");
  for (CFStringRef key : keys) ReportItem(key, CFDictionaryRef(CFDictionaryGetValue(items, key)), hidden, out);
}

}  // namespace pdehost
