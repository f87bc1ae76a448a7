// Property lists arrive from files, tickets and bundles: parsing must never
// crash, and whatever parses must write and parse again to an equal value.
#include <cstdint>
#include <cstdlib>

#include "platform/corefoundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFDataRef bytes = CFDataCreate(nullptr, data, CFIndex(size));
  CFErrorRef error = nullptr;
  CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, bytes, kCFPropertyListImmutable, nullptr, &error);
  if (error) CFRelease(error);
  if (plist) {
    CFDataRef xml = CFPropertyListCreateData(nullptr, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml) {
      CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListImmutable, nullptr, nullptr);
      if (!again || !CFEqual(plist, again)) std::abort();
      CFRelease(again);
      CFRelease(xml);
    }
    CFRelease(plist);
  }
  CFRelease(bytes);
  return 0;
}
