// CFData and CFMutableData over a byte vector.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/runtime.h"
#include "platform/cf/data.h"
#include "system/block_cache.h"

// Immutable and mutable data share this one type, and nothing here records which kind a reference
// was created as.
struct CFDataObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kData;
  CFDataObject() : Object(kType) {}

  // Compares contents only, byte by byte; capacity is ignored, so a bounded mutable copy equals
  // its unbounded source.
  bool equals(const Object& other) const override {
    return bytes == static_cast<const CFDataObject&>(other).bytes;
  }
  // Folds every byte into a 64-bit value with xor and then multiply, so equal contents give equal
  // hashes, as equals requires.
  CFHashCode hash() const override {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return CFHashCode(h);
  }
  // True when the data may grow to length bytes.
  bool fits(size_t length) const { return capacity == 0 || length <= capacity; }

  // Large blocks come back to the next data object (see block_cache.h).
  std::vector<uint8_t, platform::blocks::Allocator<uint8_t>> bytes;
  // Fixed at creation; fits checks it before CFDataSetLength or CFDataReplaceBytes grows the
  // bytes.
  size_t capacity = 0;  // 0: unbounded
};

namespace {

using cf::as;

// Shared by all four creators. It returns null for a negative length or capacity, or for a null
// buffer with a positive length; a zero length leaves bytes empty even when bytes is null.
// Capacity is stored but not compared with length here, so a caller that passes a capacity checks
// it first, as CFDataCreateMutableCopy does.
CFDataObject* create(const uint8_t* bytes, CFIndex length, CFIndex capacity) {
  if (length < 0 || capacity < 0 || (!bytes && length > 0)) return nullptr;
  auto* data = cf::make<CFDataObject>();
  if (!data) return nullptr;
  data->capacity = size_t(capacity);
  if (length > 0) data->bytes.assign(bytes, bytes + length);
  return data;
}

// True when the range lies wholly inside the current bytes; e.g. with 10 bytes, {8,2} passes and
// {8,3} fails. An empty range at the end ({10,0}) also passes, which lets appending go through
// CFDataReplaceBytes.
bool validRange(const CFDataObject* data, CFRange range) {
  return data && range.location >= 0 && range.length >= 0 &&
         size_t(range.location) + size_t(range.length) <= data->bytes.size();
}

}  // namespace

extern "C" {

CFTypeID CFDataGetTypeID(void) { return cf::kData; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  return create(bytes, length, 0);
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
  auto* source = as<CFDataObject>(theData);
  return source ? create(source->bytes.data(), CFIndex(source->bytes.size()), 0) : nullptr;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  return create(nullptr, 0, capacity);
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef theData) {
  auto* source = as<CFDataObject>(theData);
  // A positive capacity below the source size would exceed the bound from the start, so it is
  // refused; e.g. capacity 4 with a 6-byte source gives null, while capacity 0 means unbounded.
  if (!source || (capacity > 0 && size_t(capacity) < source->bytes.size())) return nullptr;
  return create(source->bytes.data(), CFIndex(source->bytes.size()), capacity);
}

CFIndex CFDataGetLength(CFDataRef theData) {
  auto* data = as<CFDataObject>(theData);
  return data ? CFIndex(data->bytes.size()) : 0;
}

// Points into the vector; any later call that resizes or replaces bytes can invalidate it, and it
// may be null for empty data.
const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  auto* data = as<CFDataObject>(theData);
  return data ? data->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  auto* data = as<CFDataObject>(theData);
  return data ? data->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  auto* data = as<CFDataObject>(theData);
  // An out-of-range request does nothing and leaves buffer untouched.
  if (!buffer || !validRange(data, range)) return;
  std::copy_n(data->bytes.begin() + range.location, range.length, buffer);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  auto* data = as<CFDataObject>(theData);
  // New bytes are zero-filled; a length beyond capacity is ignored, not clipped.
  if (data && length >= 0 && data->fits(size_t(length))) data->bytes.resize(size_t(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
  auto* data = as<CFDataObject>(theData);
  // Goes through CFDataSetLength so the capacity check stays in one place; e.g. 6 bytes, capacity
  // 8, extra 3 asks for 9 and nothing changes.
  if (data && extraLength >= 0) CFDataSetLength(theData, CFIndex(data->bytes.size()) + extraLength);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  auto* data = as<CFDataObject>(theData);
  // Expressed as replacing the empty range at the end, so the same capacity and overlap handling
  // apply.
  if (data && bytes && length > 0)
    CFDataReplaceBytes(theData, CFRangeMake(CFIndex(data->bytes.size()), 0), bytes, length);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) {
  auto* data = as<CFDataObject>(theData);
  if (!validRange(data, range) || newLength < 0 || (!newBytes && newLength > 0)) return;
  // The size after replacing is old size minus range length plus new length; e.g. 10 bytes with
  // {2,3} replaced by 5 bytes gives 12, which must fit the capacity.
  if (!data->fits(data->bytes.size() - size_t(range.length) + size_t(newLength))) return;
  const auto address = reinterpret_cast<uintptr_t>(newBytes);
  const auto begin = reinterpret_cast<uintptr_t>(data->bytes.data());
  // Checks against the whole allocation, not just the size, because bytes in the spare capacity
  // can also move when insert reallocates; any source inside the allocation takes the copying path
  // below.
  const bool inside = newBytes && address >= begin && address < begin + data->bytes.capacity();
  if (!inside && range.length == 0 && size_t(range.location) == data->bytes.size()) {
    // Appending bytes from elsewhere: no copy in between.
    data->bytes.insert(data->bytes.end(), newBytes, newBytes + newLength);
    return;
  }
  // Copy first: the new bytes may lie inside the data.
  std::vector<uint8_t> replacement(newBytes, newBytes + newLength);
  auto at = data->bytes.begin() + range.location;
  // erase returns an iterator at the same position, which stays valid for the insert that follows.
  at = data->bytes.erase(at, at + range.length);
  data->bytes.insert(at, replacement.begin(), replacement.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
  // Replacing a range with nothing deletes it; a bad range does nothing.
  CFDataReplaceBytes(theData, range, nullptr, 0);
}

}  // extern "C"
