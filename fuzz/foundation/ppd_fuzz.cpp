// A PPD file comes from outside: any bytes. The parser must read them
// without reading past a buffer, hanging or leaking, keep or refuse them as
// a model, and save and rebuild whatever model it made.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/corefoundation.h"
#include "ppd/PPDXControls.h"
#include "ppd/VEKPPD.h"
#include "settings/Settings.h"

namespace {

// One file per process, rewritten for every input.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vek-ppd-fuzz.XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(InputPath().c_str()); });
    return pattern;
  }();
  return path;
}

void Write(const uint8_t* data, size_t size) {
  int fd = open(InputPath().c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= size_t(n);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Write(data, size);
  const std::string& path = InputPath();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false);
  auto* doc = new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr);
  if (doc->IsValidPPD()) {
    Settings settings;
    if (doc->Save(settings)) {
      auto* rebuilt = new VEKPPD(settings, url, nullptr);
      if (!rebuilt->IsValidPPD()) std::abort();
      rebuilt->Release();
    }
  }
  doc->Release();
  CFRelease(url);
  return 0;
}
