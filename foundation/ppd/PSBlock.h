// PSBlock: an owned block of PostScript bytes allocated with malloc (the
// parser hands such blocks to the controls, and Inject returns one), with
// its length. Empty: no bytes, length 0.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

class PSBlock {
 public:
  PSBlock() = default;
  // Takes over a malloc block of length bytes (null gives an empty block).
  PSBlock(unsigned char* data, int32_t length) { Take(data, length); }

  void Take(unsigned char* data, int32_t length) {
    mData.reset(data);
    mLength = data ? length : 0;
  }
  void Reset() { Take(nullptr, 0); }

  unsigned char* Data() const { return mData.get(); }
  int32_t Length() const { return mLength; }
  bool Empty() const { return !mData || mLength < 1; }

 private:
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char, Free> mData;
  int32_t mLength = 0;
};
