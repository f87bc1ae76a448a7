// PSBlock: a block of PostScript bytes with its length, owned (allocated
// with malloc: the parser hands such blocks to the controls, and Inject
// returns one) or borrowed from a larger block that outlives it (a restored
// pop-up keeps its items' bytes in one). Empty: no bytes, length 0.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

class PSBlock {
 public:
  PSBlock() = default;
  // Takes over a malloc block of length bytes (null gives an empty block).
  PSBlock(unsigned char* data, int32_t length) { Take(data, length); }
  PSBlock(PSBlock&& other) noexcept { Steal(other); }
  PSBlock& operator=(PSBlock&& other) noexcept {
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  PSBlock(const PSBlock&) = delete;
  PSBlock& operator=(const PSBlock&) = delete;
  ~PSBlock() { Release(); }

  void Take(unsigned char* data, int32_t length) {
    Release();
    mData = data;
    mLength = data ? length : 0;
    mBorrowed = false;
  }
  // Refers to length bytes kept by something that outlives the block.
  void Borrow(unsigned char* data, int32_t length) {
    Release();
    mData = data;
    mLength = data ? length : 0;
    mBorrowed = true;
  }
  // Replaces the bytes with a copy of length bytes (length > 0); false,
  // with the block left empty, when memory runs out.
  bool Assign(const void* bytes, int32_t length) {
    Reset();
    if (length <= 0) return false;
    auto* data = static_cast<unsigned char*>(std::malloc(size_t(length)));
    if (!data) return false;
    std::memcpy(data, bytes, size_t(length));
    Take(data, length);
    return true;
  }
  void Reset() { Take(nullptr, 0); }

  unsigned char* Data() const { return mData; }
  int32_t Length() const { return mLength; }
  bool Empty() const { return !mData || mLength < 1; }

 private:
  void Release() {
    if (!mBorrowed) std::free(mData);
  }
  void Steal(PSBlock& other) {
    mData = other.mData;
    mLength = other.mLength;
    mBorrowed = other.mBorrowed;
    other.mData = nullptr;
    other.mLength = 0;
    other.mBorrowed = false;
  }

  unsigned char* mData = nullptr;
  int32_t mLength = 0;
  bool mBorrowed = false;
};
