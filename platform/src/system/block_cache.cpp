#include "system/block_cache.h"

#include <cstdlib>

namespace platform::blocks {
namespace {

constexpr size_t kKeptBlocks = 16;
constexpr size_t kKeptBytes = 16 * 1024 * 1024;

class Kept {
 public:
  ~Kept() {
    for (size_t i = 0; i < mCount; ++i) std::free(mBlocks[i].data);
  }
  // The smallest kept block that holds size bytes and is not more than
  // four times as large.
  void* Take(size_t size, size_t* capacity) {
    size_t best = mCount;
    for (size_t i = 0; i < mCount; ++i) {
      const size_t c = mBlocks[i].capacity;
      if (c >= size && c / 4 <= size && (best == mCount || c < mBlocks[best].capacity)) best = i;
    }
    if (best == mCount) return nullptr;
    void* data = mBlocks[best].data;
    *capacity = mBlocks[best].capacity;
    mBytes -= *capacity;
    Remove(best);
    return data;
  }
  // Keeps the block, in place of the blocks kept longest when there is no
  // room: the blocks given back last are those the next work asks for, and
  // old ones of other sizes must not keep them out.
  bool Keep(void* data, size_t capacity) {
    if (capacity > kKeptBytes) return false;
    while (mCount == kKeptBlocks || mBytes + capacity > kKeptBytes) {
      std::free(mBlocks[0].data);
      mBytes -= mBlocks[0].capacity;
      Remove(0);
    }
    mBlocks[mCount++] = {data, capacity};
    mBytes += capacity;
    return true;
  }

 private:
  struct Entry {
    void* data;
    size_t capacity;
  };
  // Drops entry i, keeping the others in the order they were kept.
  void Remove(size_t i) {
    for (; i + 1 < mCount; ++i) mBlocks[i] = mBlocks[i + 1];
    --mCount;
  }
  Entry mBlocks[kKeptBlocks] = {};
  size_t mCount = 0;
  size_t mBytes = 0;
};

thread_local Kept tKept;

}  // namespace

void* Take(size_t size, size_t* capacity) {
  if (size >= kLargeBlock) {
    if (void* kept = tKept.Take(size, capacity)) return kept;
  }
  *capacity = size;
  return std::malloc(size > 0 ? size : 1);
}

void Give(void* block, size_t capacity) {
  if (!block) return;
  if (capacity >= kLargeBlock && tKept.Keep(block, capacity)) return;
  std::free(block);
}

}  // namespace platform::blocks
