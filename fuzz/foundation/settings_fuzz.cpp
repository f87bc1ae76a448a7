// A saved settings block comes from the print-settings ticket: any bytes.
// Reading must refuse or accept them whole, and what it accepts must save
// and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/corefoundation.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, CFIndex(size));
  CFDataStream in(bytes);
  CFRelease(bytes);
  Settings settings;
  if (settings.Read(&in, 0) != 0) return 0;
  CFDataStream saved;
  if (settings.Save(&saved) != 0) std::abort();
  CFDataStream again(saved.getData());
  Settings reread;
  CFDataStream resaved;
  if (reread.Read(&again, 0) != 0 || reread.Save(&resaved) != 0) std::abort();
  CFDataRef a = saved.getData();
  CFDataRef b = resaved.getData();
  if (CFDataGetLength(a) != CFDataGetLength(b) ||
      std::memcmp(CFDataGetBytePtr(a), CFDataGetBytePtr(b), size_t(CFDataGetLength(a))) != 0) {
    std::abort();
  }
  return 0;
}
