#include "platform/system/collections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "platform/system/memory.h"

// Items in the order they were first added, as the Collection Manager keeps
// them: flattening writes them in that order, and replacing an item's bytes
// keeps its place.
class Items {
 public:
  using Key = std::pair<CollectionTag, SInt32>;
  struct Item {
    Key key;
    std::vector<UInt8> bytes;
  };

  // The bytes of the item of that key, a new empty item at the end when
  // there is none.
  std::vector<UInt8>& operator[](const Key& key) {
    auto [found, added] = index_.try_emplace(key, list_.size());
    if (added) list_.push_back(Item{key, {}});
    return list_[found->second].bytes;
  }
  const std::vector<UInt8>* find(const Key& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &list_[found->second].bytes;
  }
  size_t size() const { return list_.size(); }
  std::vector<Item>::const_iterator begin() const { return list_.begin(); }
  std::vector<Item>::const_iterator end() const { return list_.end(); }
  void swap(Items& other) {
    list_.swap(other.list_);
    index_.swap(other.index_);
  }

 private:
  std::vector<Item> list_;
  std::map<Key, size_t> index_;  // position in list_
};

struct OpaqueCollection {
  Items items;
};

namespace {

constexpr size_t kCountBytes = 4;
constexpr size_t kItemHeaderBytes = 12;  // tag, id, size

void PutU32(UInt8* p, UInt32 v) {
  p[0] = UInt8(v >> 24);
  p[1] = UInt8(v >> 16);
  p[2] = UInt8(v >> 8);
  p[3] = UInt8(v);
}

UInt32 GetU32(const UInt8* p) {
  return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

// Decodes [p, limit) into `out`; false when the bytes are not exactly one
// flattened collection.
bool Decode(const UInt8* p, const UInt8* limit, Items& out) {
  size_t left = size_t(limit - p);
  if (left < kCountBytes) return false;
  UInt32 count = GetU32(p);
  p += kCountBytes;
  left -= kCountBytes;
  if (count > left / kItemHeaderBytes) return false;
  for (UInt32 i = 0; i < count; ++i) {
    if (left < kItemHeaderBytes) return false;
    CollectionTag tag = GetU32(p);
    SInt32 id = SInt32(GetU32(p + 4));
    UInt32 size = GetU32(p + 8);
    p += kItemHeaderBytes;
    left -= kItemHeaderBytes;
    if (size > left || size > UInt32(INT32_MAX)) return false;
    out[{tag, id}].assign(p, p + size);
    p += size;
    left -= size;
  }
  return left == 0;
}

}  // namespace

extern "C" {

Collection NewCollection(void) { return new (std::nothrow) OpaqueCollection; }

void DisposeCollection(Collection c) { delete c; }

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void* itemData) {
  if (!c || itemSize < 0 || (itemSize > 0 && !itemData)) return paramErr;
  try {
    auto* bytes = static_cast<const UInt8*>(itemData);
    c->items[{tag, id}].assign(bytes, bytes + itemSize);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                        void* itemData) {
  if (!c) return paramErr;
  const std::vector<UInt8>* bytes = c->items.find({tag, id});
  if (!bytes) return collectionItemNotFoundErr;
  auto size = SInt32(bytes->size());
  if (itemData && itemSize && *itemSize > 0 && size > 0) {
    std::memcpy(itemData, bytes->data(), size_t(std::min(*itemSize, size)));
  }
  if (itemSize) *itemSize = size;
  return noErr;
}

SInt32 CountCollectionItems(Collection c) { return c ? SInt32(c->items.size()) : 0; }

OSErr FlattenCollectionToHdl(Collection c, Handle flattened) {
  if (!c || !flattened) return paramErr;
  size_t total = kCountBytes;
  for (const auto& [key, bytes] : c->items) total += kItemHeaderBytes + bytes.size();
  if (total > size_t(INT32_MAX)) return memFullErr;
  SetHandleSize(flattened, Size(total));
  if (OSErr err = MemError()) return err;
  auto* p = reinterpret_cast<UInt8*>(*flattened);
  PutU32(p, UInt32(c->items.size()));
  p += kCountBytes;
  for (const auto& [key, bytes] : c->items) {
    PutU32(p, key.first);
    PutU32(p + 4, UInt32(key.second));
    PutU32(p + 8, UInt32(bytes.size()));
    p += kItemHeaderBytes;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
  }
  return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) {
  if (!c || !flattened) return paramErr;
  auto* p = reinterpret_cast<const UInt8*>(*flattened);
  try {
    // Decode into a copy so that a malformed block leaves no trace.
    Items merged = c->items;
    if (!Decode(p, p + GetHandleSize(flattened), merged)) return collectionVersionErr;
    c->items.swap(merged);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // extern "C"
