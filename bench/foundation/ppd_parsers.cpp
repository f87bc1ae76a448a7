#include "ppd_parsers.h"

// libcups' PPD reader is the yardstick; its deprecation is about printing
// through PPDs, not reading them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "ppd/VEKPPD.h"

namespace vekbench {

URL::URL(const std::string& path)
    : ref(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                  CFIndex(path.size()), false)) {}

URL::~URL() { CFRelease(ref); }

bool ParseWithVEKPPD(CFURLRef url, bool mustBeValid) {
  auto* doc = new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr);
  bool valid = doc->IsValidPPD();
  doc->Release();
  return valid || !mustBeValid;
}

bool ParseWithCups(const std::string& path) {
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (!ppd) return false;
  ppdClose(ppd);
  return true;
}

}  // namespace vekbench
