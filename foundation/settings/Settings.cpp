#include "settings/Settings.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/CString.h"
#include "platform/system/memory.h"
#include "settings/DataStream.h"

namespace {

struct HandleDeleter {
  void operator()(Ptr* h) const { DisposeHandle(h); }
};
using HandleOwner = std::unique_ptr<Ptr, HandleDeleter>;

// A block from the application heap, else from temporary memory.
HandleOwner NewBlock(Size size) {
  Handle h = NewHandle(size);
  if (!h) {
    OSErr ignored;
    h = TempNewHandle(size, &ignored);
  }
  return HandleOwner(h);
}

}  // namespace

Settings::Settings() : mItems(NewCollection()) {
  mValid = mItems != nullptr;
  if (!mValid) mStatus = kNoCollection;
}

Settings::~Settings() = default;

int32_t Settings::Get(const uint32_t& tag, const int32_t& id, void* data, int32_t& size) {
  if (!mValid) return mStatus = kNoCollection;
  SInt32 itemSize = data ? std::max<SInt32>(size, 0) : 0;
  mStatus = GetCollectionItem(mItems.get(), tag, id, &itemSize, data);
  if (mStatus == noErr) size = itemSize;
  return mStatus;
}

int32_t Settings::Save(DataStream* stream) {
  if (!stream || !stream->valid()) return mStatus = kBadStream;
  if (!mValid) return mStatus = kNoCollection;
  HandleOwner block = NewBlock(0);
  if (!block) return mStatus = memFullErr;
  mStatus = FlattenCollectionToHdl(mItems.get(), block.get());
  if (mStatus != noErr) return mStatus;
  // A stream that refuses the bytes has not saved them.
  if (!stream->out(*block, uint32_t(GetHandleSize(block.get())))) mStatus = kBadStream;
  return mStatus;
}

int32_t Settings::Read(DataStream* stream, uint32_t size) {
  if (!stream || !stream->valid()) return mStatus = kBadStream;
  if (!mValid) return mStatus = kNoCollection;
  // The stream cannot give more than it holds; never allocate beyond that.
  if (size == 0 || size > stream->dataSize()) size = stream->dataSize();
  if (size == 0) return mStatus = noErr;
  HandleOwner block = NewBlock(Size(size));
  if (!block) return mStatus = memFullErr;
  uint32_t got = 0;
  int16_t error = 0;
  if (!stream->in(*block, size, &got, &error)) {
    return mStatus = error != noErr ? int32_t(error) : int32_t(kBadStream);
  }
  // Only the bytes actually read are decoded; a short block fails there.
  // The collection may take the block rather than copy it.
  SetHandleSize(block.get(), Size(std::min(got, size)));
  return mStatus = StandInUnflattenCollectionTakingHdl(mItems.get(), block.get());
}

CString* GetSettingsString(Settings& settings, const uint32_t& tag, const int32_t& id) {
  int32_t size = 0;
  if (settings.Get(tag, id, nullptr, size) != noErr || size < 1) return nullptr;
  // Most texts are short: read them on the stack.
  char local[256];
  std::unique_ptr<char[]> allocated;
  char* text = local;
  if (size_t(size) > sizeof local) {
    allocated.reset(new (std::nothrow) char[size_t(size)]);
    if (!allocated) return nullptr;
    text = allocated.get();
  }
  int32_t room = size;
  if (settings.Get(tag, id, text, room) != noErr) return nullptr;
  std::unique_ptr<CString> string(new (std::nothrow) CString);
  if (!string) return nullptr;
  string->SetBuffer(text, size_t(std::min(room, size)));
  return string.release();
}
