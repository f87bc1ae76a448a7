// Settings: a store of byte items keyed by a 32-bit tag and a 32-bit id, which
// flattens itself into a DataStream and reads itself back from one. The
// option model saves itself in this form. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/system/collections.h"

class CString;
class DataStream;

class Settings {
 public:
  // The store's own status codes, beside the platform's it passes on.
  enum : int32_t {
    kBadStream = 201,     // no stream, or the stream is not valid
    kNoCollection = 1000  // the store has no item collection
  };

  // An empty store; not valid when its collection cannot be made.
  Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  virtual ~Settings();

  // Stores size bytes from data under (tag, id), replacing an existing item.
  // Inline: a save adds every record.
  int32_t Add(const uint32_t& tag, const int32_t& id, const void* data, int32_t size) {
    if (!mValid) return mStatus = kNoCollection;
    return mStatus = AddCollectionItem(mItems.get(), tag, id, size, data);
  }
  // With data null, size receives the item's size. Otherwise size is the room
  // at data on entry: at most that many bytes are copied, and size receives
  // the item's full size. -5751 when there is no such item.
  int32_t Get(const uint32_t& tag, const int32_t& id, void* data, int32_t& size);
  // The item's bytes where the store keeps them, without a copy: valid until
  // the store next changes. -5751 when there is no such item. Inline: a
  // restore views every record.
  int32_t View(uint32_t tag, int32_t id, const void*& data, int32_t& size) {
    if (!mValid) return mStatus = kNoCollection;
    SInt32 itemSize = 0;
    mStatus = StandInGetCollectionItemBytes(mItems.get(), tag, id, &data, &itemSize);
    if (mStatus == noErr) size = itemSize;
    return mStatus;
  }
  // For each of count tags, the bytes of the item (tags[i], id) as View
  // gives them, or null and size -1 when there is none. Inline: a restore
  // views the records of an element or a pop-up item together.
  int32_t ViewAll(int32_t id, int32_t count, const uint32_t* tags, const void** data, int32_t* sizes) {
    if (!mValid) return mStatus = kNoCollection;
    return mStatus = StandInGetCollectionItemsBytes(mItems.get(), id, count, tags, data, sizes);
  }
  // Writes the whole store to the stream as one block (one out call).
  int32_t Save(DataStream* stream);
  // Reads one block of size bytes (the stream's dataSize() when 0) and adds
  // its items. A malformed block adds nothing and gives -5753.
  int32_t Read(DataStream* stream, uint32_t size);

  int32_t status() const { return mStatus; }
  bool valid() const { return mValid; }

 private:
  struct CollectionDeleter {
    void operator()(Collection c) const { DisposeCollection(c); }
  };

  int32_t mStatus = 0;
  bool mValid = false;
  std::unique_ptr<OpaqueCollection, CollectionDeleter> mItems;
};

// A new string of the item's bytes, or null when the item is missing, empty or
// unreadable. The caller deletes it.
CString* GetSettingsString(Settings& settings, const uint32_t& tag, const int32_t& id);
