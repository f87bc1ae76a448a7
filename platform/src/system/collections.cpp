#include "platform/system/collections.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/system/memory.h"
#include "system/block_cache.h"

namespace {

constexpr size_t kCountBytes = 4;
constexpr size_t kItemHeaderBytes = 12;  // tag, id, size

// Big-endian, whatever the host.
void PutU32(UInt8* p, UInt32 v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}

UInt32 GetU32(const UInt8* p) {
  UInt32 v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// Copies n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two words that
// may overlap.
template <typename Word>
void CopyEnds(UInt8* to, const UInt8* from, size_t n) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes; most items are a few bytes, copied here without a call.
inline void CopyBytes(UInt8* to, const UInt8* from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    CopyEnds<uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Whether every tag's ids came in strictly rising order, which proves that
// no key came twice without looking any key up. A saved option model is
// written that way. Exact: when it cannot tell (more tags than it follows),
// it says no. While the ids rise, each tag's items are chained in order,
// and a reader going through a tag's ids in rising order finds each, or
// learns it is not there, a step or two past the last it asked for.
class RisingIds {
 public:
  static constexpr uint32_t kEnd = UINT32_MAX;

  // Room to chain count items in all. Throws std::bad_alloc.
  void Reserve(size_t count) {
    if (rising_ && next_.capacity() < count) next_.reserve(std::max(count, 2 * next_.capacity()));
  }
  // Notes the key of the next item and chains it to its tag's (the items
  // come in order; Reserve made the room); false once an id does not rise
  // above the last of its tag.
  bool Next(CollectionTag tag, SInt32 id) {
    if (!rising_) return false;
    Entry* entry = Noted(tag, id);
    if (!entry) return rising_ = false;
    Chain(*entry);
    return true;
  }
  // Notes the key of the next item without chaining it (Chain does, later,
  // in the same order); false, noting nothing, when the id does not rise
  // above the last of its tag or there are too many tags: the caller then
  // stops the notes.
  bool Note(CollectionTag tag, SInt32 id) { return Noted(tag, id) != nullptr; }
  // Chains the next item to the items of its tag, which Note took.
  void Chain(CollectionTag tag) { Chain(*Of(tag)); }
  void Stop() { rising_ = false; }
  bool rising() const { return rising_; }
  // Whether lookups walked so far that a key table serves better.
  bool WalkedFar() const { return steps_ > 4 * next_.size() + 4096; }

  // The index of the key's item among items (those noted), or kEnd.
  template <typename Items>
  uint32_t Find(CollectionTag tag, SInt32 id, const Items& items) {
    for (size_t slot = Slot(tag);; slot = (slot + 1) & (kSlots - 1)) {
      Entry& entry = entries_[slot];
      if (!entry.used) return kEnd;
      if (entry.tag != tag) continue;
      // From the last item asked for, or from the first when it lies past.
      uint32_t at = entry.cursor;
      if (at == kEnd || items[at].id > id) at = entry.head;
      uint32_t before = kEnd;
      for (; at != kEnd && items[at].id < id; at = next_[at], ++steps_) before = at;
      if (at != kEnd && items[at].id == id) {
        entry.cursor = at;
        return at;
      }
      if (before != kEnd) entry.cursor = before;
      return kEnd;
    }
  }

 private:
  static constexpr unsigned kBits = 7;
  static constexpr size_t kSlots = size_t(1) << kBits;
  struct Entry {
    CollectionTag tag;
    SInt32 last;      // the tag's highest id
    uint32_t head;    // its first item
    uint32_t tail;    // its last item
    uint32_t cursor;  // the item a lookup found last, or kEnd
    bool used;
  };
  static size_t Slot(CollectionTag tag) { return (tag * 0x9E3779B1u) >> (32 - kBits); }
  Entry* Noted(CollectionTag tag, SInt32 id) {
    for (size_t slot = Slot(tag);; slot = (slot + 1) & (kSlots - 1)) {
      Entry& entry = entries_[slot];
      if (entry.used && entry.tag == tag) {
        if (id <= entry.last) return nullptr;
        entry.last = id;
        return &entry;
      }
      if (!entry.used) {
        if (tags_ + 1 > kSlots / 2) return nullptr;
        ++tags_;
        entry = Entry{tag, id, kEnd, kEnd, kEnd, true};
        return &entry;
      }
    }
  }
  Entry* Of(CollectionTag tag) {
    for (size_t slot = Slot(tag);; slot = (slot + 1) & (kSlots - 1)) {
      if (entries_[slot].tag == tag && entries_[slot].used) return &entries_[slot];
    }
  }
  void Chain(Entry& entry) {
    const auto index = uint32_t(next_.size());
    if (entry.head == kEnd) {
      entry.head = index;
    } else {
      next_[entry.tail] = index;
    }
    entry.tail = index;
    next_.push_back(kEnd);
  }

  Entry entries_[kSlots] = {};
  std::vector<uint32_t, platform::blocks::Allocator<uint32_t>> next_;  // each item's next of its tag
  size_t tags_ = 0;
  size_t steps_ = 0;
  bool rising_ = true;
};

// A growing run of bytes over a block from the block cache, written in place
// (a vector would fill each header in twice).
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { platform::blocks::Give(data_, capacity_); }

  UInt8* data() { return data_; }
  const UInt8* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Room for count more bytes. Throws std::bad_alloc.
  void Reserve(size_t count) {
    if (capacity_ - size_ >= count) return;
    size_t capacity;
    const size_t wanted = std::max(2 * capacity_, size_ + count);
    auto* grown = static_cast<UInt8*>(platform::blocks::Take(wanted, &capacity));
    if (!grown) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(grown, data_, size_);
    platform::blocks::Give(data_, capacity_);
    data_ = grown;
    capacity_ = capacity;
  }
  // count more bytes, not yet written, inside the room reserved.
  UInt8* Extend(size_t count) {
    UInt8* end = data_ + size_;
    size_ += count;
    return end;
  }
  // Takes over a block from the block cache holding size bytes, in place of
  // its own.
  void Adopt(void* data, size_t size, size_t capacity) {
    platform::blocks::Give(data_, capacity_);
    data_ = static_cast<UInt8*>(data);
    size_ = size;
    capacity_ = capacity;
  }
  void swap(Arena& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  UInt8* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Items in the order they were first added, as the Collection Manager keeps
// them: flattening writes them in that order, and replacing an item's bytes
// keeps its place.
//
// Flat, because a saved option model is thousands of small items written and
// read once each. The bytes are kept in the flattened form itself (a count,
// then each item's header and bytes), so that flattening is one copy and
// unflattening into an empty collection takes the block as it is; an item
// replaced leaves its old header and bytes behind until the block is
// compacted, and flattening then walks the items. The items are one array
// over those bytes, and a reader going through them in order finds the next
// one without a lookup. A new item is only appended: the items are told
// apart (a key that came before takes the new bytes, in its place) when
// they are next looked up, counted or walked, and not at all while every
// tag's ids rise, which proves the keys distinct (a saved option model is
// written so). Lookups then walk the tag's items; otherwise an
// open-addressed table of the keys finds them.
class Items {
 public:
  struct Item {
    CollectionTag tag;
    SInt32 id;
    UInt32 offset;  // of the item's bytes, after its header
    UInt32 size;
  };
  // Large blocks come back to the next collection (see block_cache.h).
  template <typename T>
  using Vector = std::vector<T, platform::blocks::Allocator<T>>;

  // The item of that key, or null. Throws std::bad_alloc (listing the
  // items put last), leaving the items as they were.
  [[gnu::always_inline]] const Item* Find(CollectionTag tag, SInt32 id) {
    List();
    if (settled_ != list_.size()) Settle();
    // Readers go through the items in about the order they were written,
    // skipping a few or looking one back.
    const size_t end = std::min(last_ + kNear, list_.size());
    for (size_t i = last_ + 1; i < end; ++i) {
      if (list_[i].tag == tag && list_[i].id == id) return &list_[last_ = i];
    }
    for (size_t i = last_ > 0 ? last_ - 1 : 0; i <= last_ && i < end; ++i) {
      if (list_[i].tag == tag && list_[i].id == id) return &list_[last_ = i];
    }
    size_t found;
    if (rising_.rising() && !rising_.WalkedFar()) {
      found = rising_.Find(tag, id, list_);
      if (found == RisingIds::kEnd) return nullptr;
    } else {
      Index(list_.size());
      found = Lookup(slots_, list_, tag, id);
    }
    if (found == kNone) return nullptr;
    last_ = found;
    return &list_[found];
  }
  const UInt8* Bytes(const Item& item) const { return bytes_.data() + item.offset; }

  // Stores size bytes under the key, in place of an item's bytes or as a
  // new item at the end. Throws std::bad_alloc, leaving the items as they
  // were.
  void Put(CollectionTag tag, SInt32 id, const UInt8* data, UInt32 size) {
    if (rising_.rising()) {
      // While the ids rise an item only goes into the bytes (a save writes
      // thousands and reads none); it is listed when the items are next
      // read.
      Room(size);
      if (rising_.Note(tag, id)) {
        Append(tag, id, data, size);
        ++pending_;
        return;
      }
      // Every item before this one is distinct.
      List();
      rising_.Stop();
      settled_ = list_.size();
    }
    // Many items wait to be told apart only while they are few beside those
    // that were, so that one key put over and over takes no more room.
    if (list_.size() - settled_ >= std::max<size_t>(64 * 1024, 2 * settled_)) Settle();
    // Room for the item in the table now, so that taking it in never fails.
    const size_t wanted = 2 * (list_.size() + 1);
    if (wanted > slots_.size() && (indexed_ > 0 || wanted > slots_.capacity())) Reserve(list_.size() + 1);
    if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(16, 2 * list_.capacity()));
    Room(size);
    list_.push_back(Item{tag, id, Append(tag, id, data, size), size});
    listed_ = bytes_.size();
  }

  // Takes over a flattened block's bytes whole, as those of an empty
  // collection, with its items at the given places and the notes rising
  // made of their keys (taken too); false (nothing taken) when a key comes
  // twice. Throws std::bad_alloc.
  bool Adopt(Arena& bytes, Vector<Item>& items, RisingIds& rising) {
    const bool rose = rising.rising();
    Vector<Slot> slots;
    if (rose) {
      // Laid out when a lookup needs it.
      slots.reserve(SlotsFor(items.size()));
    } else {
      slots.resize(SlotsFor(items.size()));
      for (size_t i = 0; i < items.size(); ++i) {
        Prefetch(slots, items, i + kAhead);
        if (Lookup(slots, items, items[i].tag, items[i].id) != kNone) return false;
        Place(slots, items[i], i);
      }
    }
    bytes_.swap(bytes);
    list_.swap(items);
    slots_.swap(slots);
    std::swap(rising_, rising);
    garbage_ = 0;
    settled_ = list_.size();
    listed_ = bytes_.size();
    indexed_ = rose ? 0 : list_.size();
    exact_ = true;
    last_ = 0;
    return true;
  }

  bool empty() const { return list_.empty() && pending_ == 0; }
  // How many keys there are.
  size_t Count() {
    if (rising_.rising()) return list_.size() + pending_;
    return Settled().size();
  }
  // The items, each key once, in order. Throws std::bad_alloc, as Find.
  const Vector<Item>& Settled() {
    List();
    if (settled_ != list_.size()) Settle();
    return list_;
  }
  // The flattened collection as the bytes hold it, count and all; null when
  // the bytes hold replaced items (or none).
  UInt8* Flattened(size_t* length) {
    if (settled_ != list_.size()) Settle();
    if (!exact_ || bytes_.empty()) return nullptr;
    PutU32(bytes_.data(), UInt32(list_.size() + pending_));
    *length = bytes_.size();
    return bytes_.data();
  }
  void swap(Items& other) {
    list_.swap(other.list_);
    bytes_.swap(other.bytes_);
    slots_.swap(other.slots_);
    std::swap(rising_, other.rising_);
    std::swap(garbage_, other.garbage_);
    std::swap(settled_, other.settled_);
    std::swap(listed_, other.listed_);
    std::swap(pending_, other.pending_);
    std::swap(indexed_, other.indexed_);
    std::swap(exact_, other.exact_);
    std::swap(last_, other.last_);
  }

 private:
  // An item's index + 1 (0: an empty slot) and the upper half of its key's
  // hash, so that a probe rarely has to look at the item itself.
  struct Slot {
    uint32_t index;
    uint32_t check;
  };
  static constexpr size_t kNone = SIZE_MAX;
  static constexpr size_t kNear = 4;

  static uint64_t Hash(CollectionTag tag, SInt32 id) {
    uint64_t h = (uint64_t(tag) << 32 | UInt32(id)) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  static size_t SlotsFor(size_t count) { return std::bit_ceil(std::max<size_t>(16, 2 * count)); }
  // The index of the key's item among those in slots, or kNone.
  static size_t Lookup(const Vector<Slot>& slots, const Vector<Item>& items, CollectionTag tag, SInt32 id) {
    if (slots.empty()) return kNone;
    const uint64_t h = Hash(tag, id);
    const auto check = uint32_t(h >> 32);
    const size_t mask = slots.size() - 1;
    for (size_t slot = size_t(h) & mask; slots[slot].index != 0; slot = (slot + 1) & mask) {
      if (slots[slot].check != check) continue;
      const Item& item = items[slots[slot].index - 1];
      if (item.tag == tag && item.id == id) return slots[slot].index - 1;
    }
    return kNone;
  }
  // Filling the table item after item, the slot of the item so far ahead is
  // asked for early: the table is larger than the caches, and its lookups do
  // not depend on each other.
  static constexpr size_t kAhead = 8;
  static void Prefetch(const Vector<Slot>& slots, const Vector<Item>& items, size_t index) {
    if (index < items.size()) {
      __builtin_prefetch(&slots[size_t(Hash(items[index].tag, items[index].id)) & (slots.size() - 1)]);
    }
  }
  static void Place(Vector<Slot>& slots, const Item& item, size_t index) {
    const uint64_t h = Hash(item.tag, item.id);
    const size_t mask = slots.size() - 1;
    size_t slot = size_t(h) & mask;
    while (slots[slot].index != 0) slot = (slot + 1) & mask;
    slots[slot] = Slot{uint32_t(index + 1), uint32_t(h >> 32)};
  }
  // Room in the key table for count items: the table grown now when it
  // holds items, else only its memory, laid out when a lookup needs it.
  void Reserve(size_t count) {
    const size_t size = SlotsFor(count);
    if (size <= slots_.size() || (indexed_ == 0 && size <= slots_.capacity())) return;
    if (indexed_ == 0) {
      Vector<Slot> room;
      room.reserve(size);
      slots_.swap(room);
      return;
    }
    Vector<Slot> slots(size);
    for (size_t i = 0; i < indexed_; ++i) Place(slots, list_[i], i);
    slots_.swap(slots);
  }
  // Takes the first count items, all distinct, into the key table. Never
  // allocates (Put and Adopt made the room).
  void Index(size_t count) {
    if (indexed_ >= count) return;
    // An empty table is laid out in the room reserved for it.
    if (indexed_ == 0 && slots_.size() < SlotsFor(list_.size())) slots_.assign(SlotsFor(list_.size()), Slot{});
    for (size_t i = indexed_; i < count; ++i) {
      Prefetch(slots_, list_, i + kAhead);
      Place(slots_, list_[i], i);
    }
    indexed_ = count;
  }
  // Tells the appended items apart: a key already there takes the new bytes
  // in its place and the later item goes. Never allocates (Put made the
  // room).
  void Settle() {
    if (settled_ == list_.size()) return;
    if (rising_.rising()) {
      settled_ = list_.size();
      return;
    }
    Index(settled_);
    size_t kept = settled_;
    for (size_t i = settled_; i < list_.size(); ++i) {
      Prefetch(slots_, list_, i + kAhead);
      const Item item = list_[i];
      const size_t found = Lookup(slots_, list_, item.tag, item.id);
      if (found != kNone) {
        garbage_ += kItemHeaderBytes + list_[found].size;
        list_[found].offset = item.offset;
        list_[found].size = item.size;
        exact_ = false;
        continue;
      }
      list_[kept] = item;
      Place(slots_, item, kept);
      indexed_ = ++kept;
    }
    list_.resize(kept);
    settled_ = indexed_ = kept;
    Compact();
  }
  // Lists the items put since the items were last read, from their headers
  // in the bytes. Throws std::bad_alloc, leaving the items as they were.
  void List() {
    if (pending_ > 0) ListPending();
  }
  [[gnu::noinline]] void ListPending() {
    const size_t count = list_.size() + pending_;
    if (count > list_.capacity()) list_.reserve(std::max(count, 2 * list_.capacity()));
    rising_.Reserve(count);
    Reserve(count);
    const UInt8* bytes = bytes_.data();
    for (size_t at = std::max(listed_, kCountBytes); pending_ > 0; --pending_) {
      const Item item{GetU32(bytes + at), SInt32(GetU32(bytes + at + 4)), UInt32(at + kItemHeaderBytes),
                      GetU32(bytes + at + 8)};
      rising_.Chain(item.tag);
      list_.push_back(item);
      at = item.offset + item.size;
    }
    listed_ = bytes_.size();
  }
  // Room for an item of size bytes at the end of the bytes. Throws
  // std::bad_alloc.
  void Room(UInt32 size) {
    const size_t needed = (bytes_.empty() ? kCountBytes : 0) + kItemHeaderBytes + size_t(size);
    if (bytes_.size() + needed > UInt32(INT32_MAX)) throw std::bad_alloc();
    bytes_.Reserve(needed);
  }
  // Appends the item's header and bytes in the room made for them; the
  // offset of the bytes.
  UInt32 Append(CollectionTag tag, SInt32 id, const UInt8* data, UInt32 size) {
    const size_t start = bytes_.empty() ? kCountBytes : 0;
    UInt8* p = bytes_.Extend(start + kItemHeaderBytes + size_t(size));
    if (start) PutU32(p, 0);
    p += start;
    PutU32(p, tag);
    PutU32(p + 4, UInt32(id));
    PutU32(p + 8, size);
    CopyBytes(p + kItemHeaderBytes, data, size);
    return UInt32(p + kItemHeaderBytes - bytes_.data());
  }
  // Drops the bytes no item uses once they are most of the block (not when
  // memory runs out: they are only left where they are).
  void Compact() {
    if (garbage_ < 64 * 1024 || 2 * garbage_ < bytes_.size()) return;
    Arena bytes;
    try {
      bytes.Reserve(bytes_.size() - garbage_);
    } catch (const std::bad_alloc&) {
      return;
    }
    PutU32(bytes.Extend(kCountBytes), 0);
    for (Item& item : list_) {
      UInt8* p = bytes.Extend(kItemHeaderBytes + item.size);
      PutU32(p, item.tag);
      PutU32(p + 4, UInt32(item.id));
      PutU32(p + 8, item.size);
      if (item.size > 0) std::memcpy(p + kItemHeaderBytes, bytes_.data() + item.offset, item.size);
      item.offset = UInt32(p + kItemHeaderBytes - bytes.data());
    }
    bytes_.swap(bytes);
    listed_ = bytes_.size();
    garbage_ = 0;
    exact_ = true;
  }

  Vector<Item> list_;
  Arena bytes_;            // empty, or the flattened form with garbage
  Vector<Slot> slots_;     // the keys of the first indexed_ items
  RisingIds rising_;       // every item's key distinct while it holds
  size_t garbage_ = 0;     // bytes of bytes_ no item uses
  size_t settled_ = 0;     // items told apart; those after it wait
  size_t listed_ = 0;      // bytes of the items listed (the rest pending)
  size_t pending_ = 0;     // items put in the bytes but not yet listed
  size_t indexed_ = 0;     // items in the table (at most settled_)
  bool exact_ = true;      // bytes_ holds exactly the items, in order
  size_t last_ = 0;        // the item found last
};

}  // namespace

struct OpaqueCollection {
  Items items;
};

namespace {

// The items of [p, limit) at their places in the block; false when the bytes
// are not exactly one flattened collection. A key that comes again replaces
// the earlier item's bytes in its place.
bool Decode(const UInt8* p, const UInt8* limit, Items::Vector<Items::Item>& items, RisingIds& rising) {
  const UInt8* start = p;
  size_t left = size_t(limit - p);
  if (left < kCountBytes) return false;
  UInt32 count = GetU32(p);
  p += kCountBytes;
  left -= kCountBytes;
  if (count > left / kItemHeaderBytes) return false;
  items.reserve(count);
  rising.Reserve(count);
  for (UInt32 i = 0; i < count; ++i) {
    if (left < kItemHeaderBytes) return false;
    CollectionTag tag = GetU32(p);
    SInt32 id = SInt32(GetU32(p + 4));
    UInt32 size = GetU32(p + 8);
    p += kItemHeaderBytes;
    left -= kItemHeaderBytes;
    if (size > left || size > UInt32(INT32_MAX)) return false;
    rising.Next(tag, id);
    items.push_back(Items::Item{tag, id, UInt32(p - start), size});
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
    c->items.Put(tag, id, static_cast<const UInt8*>(itemData), UInt32(itemSize));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // extern "C"

namespace {

// The item of that key: collectionItemNotFoundErr when there is none,
// memFullErr when listing the items put last runs out of memory. Inlined,
// with Items::Find: restoring a model looks up thousands of items, a few
// in each call, and a call per item costs it several percent.
[[gnu::always_inline]] inline OSErr FindItem(Collection c, CollectionTag tag, SInt32 id, const Items::Item** item) {
  try {
    *item = c->items.Find(tag, id);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return *item ? OSErr(noErr) : OSErr(collectionItemNotFoundErr);
}

}  // namespace

extern "C" {

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                        void* itemData) {
  if (!c) return paramErr;
  const Items::Item* item;
  if (OSErr err = FindItem(c, tag, id, &item)) return err;
  auto size = SInt32(item->size);
  if (itemData && itemSize && *itemSize > 0 && size > 0) {
    std::memcpy(itemData, c->items.Bytes(*item), size_t(std::min(*itemSize, size)));
  }
  if (itemSize) *itemSize = size;
  return noErr;
}

OSErr StandInGetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, const void** itemData,
                                    SInt32* itemSize) {
  if (!c || !itemData || !itemSize) return paramErr;
  const Items::Item* item;
  if (OSErr err = FindItem(c, tag, id, &item)) return err;
  *itemData = c->items.Bytes(*item);
  *itemSize = SInt32(item->size);
  return noErr;
}

OSErr StandInGetCollectionItemsBytes(Collection c, SInt32 id, SInt32 count, const CollectionTag* tags,
                                     const void** itemData, SInt32* itemSizes) {
  if (!c || count < 0 || (count > 0 && (!tags || !itemData || !itemSizes))) return paramErr;
  for (SInt32 i = 0; i < count; ++i) {
    const Items::Item* item;
    const OSErr err = FindItem(c, tags[i], id, &item);
    if (err == memFullErr) return err;
    itemData[i] = err == noErr ? c->items.Bytes(*item) : nullptr;
    itemSizes[i] = err == noErr ? SInt32(item->size) : -1;
  }
  return noErr;
}

SInt32 CountCollectionItems(Collection c) { return c ? SInt32(c->items.Count()) : 0; }

OSErr FlattenCollectionToHdl(Collection c, Handle flattened) {
  if (!c || !flattened) return paramErr;
  size_t length = 0;
  if (const UInt8* bytes = c->items.Flattened(&length)) {
    SetHandleSize(flattened, Size(length));
    if (OSErr err = MemError()) return err;
    std::memcpy(*flattened, bytes, length);
    return noErr;
  }
  const Items::Vector<Items::Item>& items = c->items.Settled();
  size_t total = kCountBytes;
  for (const Items::Item& item : items) total += kItemHeaderBytes + item.size;
  if (total > size_t(INT32_MAX)) return memFullErr;
  SetHandleSize(flattened, Size(total));
  if (OSErr err = MemError()) return err;
  auto* p = reinterpret_cast<UInt8*>(*flattened);
  PutU32(p, UInt32(items.size()));
  p += kCountBytes;
  for (const Items::Item& item : items) {
    PutU32(p, item.tag);
    PutU32(p + 4, UInt32(item.id));
    PutU32(p + 8, item.size);
    p += kItemHeaderBytes;
    if (item.size > 0) std::memcpy(p, c->items.Bytes(item), item.size);
    p += item.size;
  }
  return noErr;
}

}  // extern "C"

namespace {

// Unflattens the block; an empty collection takes the handle's block itself
// when take is set, else a copy.
OSErr Unflatten(Collection c, Handle flattened, bool take) {
  if (!c || !flattened) return paramErr;
  auto* p = reinterpret_cast<const UInt8*>(*flattened);
  const size_t length = size_t(GetHandleSize(flattened));
  try {
    if (length > size_t(INT32_MAX)) return collectionVersionErr;
    Items::Vector<Items::Item> items;
    RisingIds rising;
    if (!Decode(p, p + length, items, rising)) return collectionVersionErr;
    Arena bytes;  // holds the block taken until the end
    if (c->items.empty()) {
      // The block's bytes become the collection's, headers and all. The
      // items' places are offsets, so the block taken is read where it lay.
      void* block;
      size_t size, capacity;
      if (take && platform::blocks::TakeHandleBlock(flattened, &block, &size, &capacity)) {
        bytes.Adopt(block, size, capacity);
      } else {
        bytes.Reserve(length);
        std::memcpy(bytes.Extend(length), p, length);
      }
      p = bytes.data();
      if (c->items.Adopt(bytes, items, rising)) return noErr;
    }
    // Into a copy, so that running out of memory leaves no trace.
    Items merged;
    for (const Items::Item& item : c->items.Settled()) merged.Put(item.tag, item.id, c->items.Bytes(item), item.size);
    for (const Items::Item& item : items) merged.Put(item.tag, item.id, p + item.offset, item.size);
    c->items.swap(merged);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // namespace

extern "C" {

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) { return Unflatten(c, flattened, false); }

OSErr StandInUnflattenCollectionTakingHdl(Collection c, Handle flattened) { return Unflatten(c, flattened, true); }

}  // extern "C"
