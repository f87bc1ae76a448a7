/*
 * Implements DataStream over Core Foundation data. A stream built from existing data retains it
 * and reads it in place. The first out() swaps that source for an owned mutable copy, so getData()
 * returns whichever of the two is live. Reads advance mPosition over a size held in 32 bits.
 */
#include "settings/CFDataStream.h"

#include <algorithm>
#include <cstring>

CFDataStream::CFDataStream() : mData(CFDataCreateMutable(kCFAllocatorDefault, 0)) {
  mValid = mData != nullptr;
  if (!mData) mStatus = memFullErr;
}

CFDataStream::CFDataStream(CFDataRef data) {
  CFIndex length = data ? CFDataGetLength(data) : 0;
  // Data longer than 32 bits cannot be held in mSize, so it leaves the stream invalid, just like
  // null or empty data.
  if (length <= 0 || uint64_t(length) > UINT32_MAX) return;
  // Read where it lies; copied only when written to.
  mSource = static_cast<CFDataRef>(CFRetain(data));
  mSize = uint32_t(length);
  mValid = true;
}

CFDataStream::~CFDataStream() {
  if (mData) CFRelease(mData);
  if (mSource) CFRelease(mSource);
}

bool CFDataStream::out(const void* data, uint32_t length) {
  if (mSource) {
    mData = CFDataCreateMutableCopy(kCFAllocatorDefault, 0, mSource);
    if (!mData) return false;
    CFRelease(mSource);
    mSource = nullptr;
  }
  if (!mData || (length > 0 && !data) || length > UINT32_MAX - mSize) return false;
  if (length == 0) return true;
  CFDataAppendBytes(mData, static_cast<const UInt8*>(data), CFIndex(length));
  // If the data did not grow by exactly length, the append failed, and mSize stays as it was.
  if (CFDataGetLength(mData) != CFIndex(mSize) + CFIndex(length)) return false;
  mSize += length;
  return true;
}

bool CFDataStream::in(void* buffer, uint32_t length, uint32_t* got, int16_t* error) {
  mStatus = 0;
  if (error) *error = 0;
  if (got) *got = 0;
  CFDataRef bytes = getData();
  if (!bytes) return false;
  // Clamped twice so that a position past the end reads nothing: size 10, position 12, length 4
  // gives count 0.
  uint32_t count = std::min(length, mSize - std::min(mPosition, mSize));
  if (count > 0) {
    if (!buffer) return false;
    std::memcpy(buffer, CFDataGetBytePtr(bytes) + mPosition, count);
  }
  mPosition += count;
  if (got) *got = count;
  return true;
}
