// The files of the print path are outside input: an injection file named in
// a ticket, and the host's print-settings ticket file. Any bytes must be
// refused or accepted whole; what is accepted must write and read back the
// same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/corefoundation.h"
#include "platform/printing.h"
#include "ticket/InjectionFile.h"

namespace {

void InjectionFile(CFDataRef bytes) {
  std::vector<InjectionEntry> entries;
  if (!ReadInjectionFileData(bytes, entries)) return;
  CFMutableArrayRef pairs = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  for (const InjectionEntry& entry : entries)
    if (!AppendInjectionPair(pairs, entry.site, entry.bytes.data(), CFIndex(entry.bytes.size())))
      std::abort();
  CFDataRef written = CreateInjectionFileData(pairs);
  std::vector<InjectionEntry> again;
  if (!written || !ReadInjectionFileData(written, again) || again.size() != entries.size())
    std::abort();
  for (size_t i = 0; i < entries.size(); ++i)
    if (again[i].site != entries[i].site || again[i].bytes != entries[i].bytes) std::abort();
  CFRelease(written);
  CFRelease(pairs);
}

void TicketFile(CFDataRef bytes) {
  CFPropertyListRef plist = CFPropertyListCreateWithData(kCFAllocatorDefault, bytes,
                                                         kCFPropertyListImmutable, nullptr, nullptr);
  if (!plist) return;
  PMTicketRef ticket = nullptr;
  if (CFGetTypeID(plist) == CFDictionaryGetTypeID() &&
      PMTicketCreateFromDictionary(CFDictionaryRef(plist), &ticket) == noErr) {
    CFDictionaryRef form = nullptr;
    if (PMTicketCopyDictionary(ticket, &form) != noErr || !CFEqual(form, plist)) std::abort();
    CFRelease(form);
    PMTicketRelease(ticket);
  }
  CFRelease(plist);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, CFIndex(size));
  InjectionFile(bytes);
  TicketFile(bytes);
  CFRelease(bytes);
  return 0;
}
