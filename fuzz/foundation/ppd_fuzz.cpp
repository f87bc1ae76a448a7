// A PPD file comes from outside: any bytes. The parser must read them
// without reading past a buffer, hanging or leaking, keep or refuse them as
// a model, and save and rebuild whatever model it made.
//
// The bytes are handed to the parser from memory, through a PPD file whose
// data fork is the input: everything past the file layer (the chunked line
// stream, the tokenizer, the parser) runs as for a file on disk, without a
// file written per input. Reading real files is the corpus test's part.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/corefoundation.h"
#include "ppd/PPDFile.h"
#include "ppd/VEKPPD.h"
#include "settings/Settings.h"

namespace {

// A PPD file whose data fork is a byte range in memory.
class MemoryPPDFile : public PPDFile {
 public:
  MemoryPPDFile(const uint8_t* data, size_t size) : PPDFile(0, 0, "fuzz.ppd"), mData(data), mSize(size) {}
  ~MemoryPPDFile() override { mForkOpen = false; }

  OSErr openDataFork(char) override {
    mForkOpen = true;
    mPosition = 0;
    return mStatus = noErr;
  }
  OSErr closeDataFork() override {
    if (!mForkOpen) return mStatus = fnOpnErr;
    mForkOpen = false;
    return mStatus = noErr;
  }
  OSErr dataForkRead(char* buffer, uint32_t* count) override {
    if (!mForkOpen) return mStatus = fnOpnErr;
    size_t n = std::min<size_t>(*count, mSize - mPosition);
    if (n > 0) std::memcpy(buffer, mData + mPosition, n);
    mPosition += n;
    mStatus = n < *count ? OSErr(eofErr) : OSErr(noErr);
    *count = uint32_t(n);
    return mStatus;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPosition = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* doc = new VEKPPD(std::make_unique<MemoryPPDFile>(data, size), _PARSE_OPTIONS_(kParseOrphans | kParseHidden));
  if (doc->IsValidPPD()) {
    Settings settings;
    if (doc->Save(settings)) {
      auto* rebuilt = new VEKPPD(settings, nullptr, nullptr);
      if (!rebuilt->IsValidPPD()) std::abort();
      rebuilt->Release();
    }
  }
  doc->Release();
  return 0;
}
