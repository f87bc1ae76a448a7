// A plug-in whose factory counts its instances and hands out a static
// object, so that tests can see the platform find and call it.
#include "platform/corefoundation.h"

namespace {
int gInstance;
}

extern "C" __attribute__((visibility("default"))) void* CFTestFactoryCreate(CFAllocatorRef,
                                                                            CFUUIDRef type) {
  CFUUIDRef expected = CFUUIDGetConstantUUIDWithBytes(nullptr, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                                      0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                                                      0xEE, 0xFF, 0x00);
  if (!CFEqual(type, expected)) return nullptr;
  CFPlugInAddInstanceForFactory(CFUUIDGetConstantUUIDWithBytes(
      nullptr, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45,
      0x67, 0x89));
  return &gInstance;
}

// Not named in the information property list and not exported.
extern "C" void* CFTestHidden() { return &gInstance; }
