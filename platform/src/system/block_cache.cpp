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
    mBlocks[best] = mBlocks[--mCount];
    return data;
  }
  bool Keep(void* data, size_t capacity) {
    if (mCount == kKeptBlocks || mBytes + capacity > kKeptBytes) return false;
    mBlocks[mCount++] = {data, capacity};
    mBytes += capacity;
    return true;
  }

 private:
  struct Entry {
    void* data;
    size_t capacity;
  };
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
