// PSBlock: an owned block of PostScript bytes allocated with malloc (the
// parser hands such blocks to the controls, and Inject returns one), with
// its length. Empty: no bytes, length 0. A short copy is held inside the
// block object (a restored model holds thousands), so its address changes
// when the block is moved.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

class PSBlock {
 public:
  PSBlock() = default;
  // Takes over a malloc block of length bytes (null gives an empty block).
  PSBlock(unsigned char* data, int32_t length) { Take(data, length); }
  PSBlock(PSBlock&& other) noexcept { TakeFrom(other); }
  PSBlock& operator=(PSBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      TakeFrom(other);
    }
    return *this;
  }
  PSBlock(const PSBlock&) = delete;
  PSBlock& operator=(const PSBlock&) = delete;
  ~PSBlock() { Reset(); }

  void Take(unsigned char* data, int32_t length) {
    if (mData != mInline) std::free(mData);
    mData = data;
    mLength = data ? length : 0;
  }
  // Replaces the bytes with a copy of length bytes (length > 0); false,
  // with the block left empty, when memory runs out.
  bool Assign(const void* bytes, int32_t length) {
    Reset();
    if (length <= 0) return false;
    auto* data = size_t(length) <= sizeof mInline ? mInline : static_cast<unsigned char*>(std::malloc(size_t(length)));
    if (!data) return false;
    std::memcpy(data, bytes, size_t(length));
    mData = data;
    mLength = length;
    return true;
  }
  void Reset() { Take(nullptr, 0); }

  unsigned char* Data() const { return mData; }
  int32_t Length() const { return mLength; }
  bool Empty() const { return !mData || mLength < 1; }

 private:
  void TakeFrom(PSBlock& other) {
    if (other.mData == other.mInline) {
      std::memcpy(mInline, other.mInline, size_t(other.mLength));
      mData = mInline;
    } else {
      mData = other.mData;
    }
    mLength = other.mLength;
    other.mData = nullptr;
    other.mLength = 0;
  }

  unsigned char* mData = nullptr;  // mInline, a malloc block, or null
  int32_t mLength = 0;
  unsigned char mInline[52];       // the object 64 bytes in all
};
