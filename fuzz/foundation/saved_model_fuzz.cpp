// A saved option model comes back from the print-settings ticket: any bytes
// that read as a settings block. Rebuilding a model from it must neither
// crash nor loop on forged counts, and the model it gives must save again
// and produce PostScript for every control through the size protocol.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/corefoundation.h"
#include "ppd/DisplayOptions.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXOptionModel.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, CFIndex(size));
  CFDataStream in(bytes);
  CFRelease(bytes);
  Settings settings;
  if (settings.Read(&in, 0) != 0) return 0;
  PPDXOptionModel model(settings);
  if (!model.Valid() || DisplayOptions::Get() != kDisplayVisibleNoOrphans) std::abort();

  ScopedDisplayOptions all(kDisplayAll);
  CNTL_TYPE type;
  for (PPDXControl* c = model.GetControls()->First(type); c; c = model.GetControls()->Next(type)) {
    int32_t length = c->PostScript(nullptr);
    if (length < 0) std::abort();
    std::vector<unsigned char> buffer(size_t(length) + 1);
    if (c->PostScript(buffer.data()) != length) std::abort();
  }
  Settings again;
  model.Save(again);
  return 0;
}
