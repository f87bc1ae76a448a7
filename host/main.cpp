// pdehost: the print dialog and printing system stand-in.
#include <cstdio>
#include <cstring>

#include "platform/corefoundation.h"

namespace {

// A small exercise of the platform stand-in: text encodings, collections,
// the run loop and property lists.
int selfCheck() {
  CFStringRef title = CFStringCreateWithCString(nullptr, "R\x8Esum\x8E", kCFStringEncodingMacRoman);
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(dict, CFSTR("title"), title);
  char utf8[64] = "";
  bool ok = title && CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("title"))),
                                        utf8, sizeof utf8, kCFStringEncodingUTF8);
  std::printf("pdehost: text %s (%ld characters)\n", utf8, long(CFStringGetLength(title)));

  int performed = 0;
  CFRunLoopSourceContext context = {};
  context.info = &performed;
  context.perform = [](void* info) { ++*static_cast<int*>(info); };
  CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
  CFRunLoopSourceSignal(source);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true);
  CFRunLoopSourceInvalidate(source);
  std::printf("pdehost: run loop performed %d source\n", performed);
  ok = ok && performed == 1;

  // A property-list round trip of the dictionary.
  CFDataRef xml = CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  CFPropertyListRef back = xml ? CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListImmutable, nullptr, nullptr)
                               : nullptr;
  bool same = back && CFEqual(back, dict);
  std::printf("pdehost: property list of %ld bytes reads back %s\n", xml ? long(CFDataGetLength(xml)) : 0L,
              same ? "equal" : "DIFFERENT");
  ok = ok && same;
  if (back) CFRelease(back);
  if (xml) CFRelease(xml);

  CFRelease(source);
  CFRelease(dict);
  CFRelease(title);
  std::printf("pdehost: self-check %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--self-check") == 0) return selfCheck();
  std::fprintf(stderr, "usage: pdehost --self-check\n");
  return 2;
}
