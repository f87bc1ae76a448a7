/*
 * Implements relocatable handles: each handle points at a Block whose first member is the data
 * pointer, so dereferencing the handle yields the bytes. Data comes from the block cache through
 * Take and goes back through Give with its capacity, which may exceed the logical size. Every call
 * records its status in a per-thread MemError value. PlatformFailNextHandleAllocations makes a
 * given number of later allocations and growths fail.
 */
#include "platform/system/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "system/block_cache.h"

namespace {

// The handle given out points at `data`, the block's master pointer.
struct Block {
  char* data;  // first member: Handle == &block->data
  Size size;
  // Bytes actually held, never less than size; shrinking keeps it, so growing back within it needs
  // no copy.
  Size capacity;
  // A locked block must not move, so growth beyond capacity fails instead.
  bool locked;
};

// Per thread: each call here overwrites it, and MemError reads it back.
thread_local OSErr tMemError = noErr;
std::atomic<int> gFailAllocations{0};

Block* BlockOf(Handle h) { return reinterpret_cast<Block*>(h); }

OSErr SetError(OSErr status) { return tMemError = status; }

bool InjectedFailure() {
  // Counts down atomically so each injected failure is used once even across threads; a failed
  // compare_exchange_weak reloads n and retries.
  int n = gFailAllocations.load(std::memory_order_relaxed);
  while (n > 0) {
    if (gFailAllocations.compare_exchange_weak(n, n - 1)) return true;
  }
  return false;
}

Handle Allocate(Size size) {
  if (size < 0) {
    SetError(paramErr);
    return nullptr;
  }
  if (InjectedFailure()) {
    SetError(memFullErr);
    return nullptr;
  }
  auto* block = new (std::nothrow) Block{nullptr, size, size, false};
  if (!block) {
    SetError(memFullErr);
    return nullptr;
  }
  // Never a null block, so that *h is never null.
  size_t capacity;
  // Take reports how much it really gave, which becomes the capacity.
  block->data = static_cast<char*>(platform::blocks::Take(size_t(size), &capacity));
  block->capacity = Size(capacity);
  if (!block->data) {
    delete block;
    SetError(memFullErr);
    return nullptr;
  }
  SetError(noErr);
  return reinterpret_cast<Handle>(block);
}

}  // namespace

extern "C" {

Handle NewHandle(Size byteCount) { return Allocate(byteCount); }

Handle TempNewHandle(Size logicalSize, OSErr* resultCode) {
  Handle h = Allocate(logicalSize);
  // Reports the same status MemError would give.
  if (resultCode) *resultCode = tMemError;
  return h;
}

void DisposeHandle(Handle h) {
  if (!h) {
    SetError(nilHandleErr);
    return;
  }
  Block* block = BlockOf(h);
  // Given back with its capacity so the cache can reuse it.
  platform::blocks::Give(block->data, size_t(block->capacity));
  delete block;
  SetError(noErr);
}

void HLock(Handle h) {
  if (!h) {
    SetError(nilHandleErr);
    return;
  }
  BlockOf(h)->locked = true;
  SetError(noErr);
}

void HUnlock(Handle h) {
  if (!h) {
    SetError(nilHandleErr);
    return;
  }
  BlockOf(h)->locked = false;
  SetError(noErr);
}

Size GetHandleSize(Handle h) {
  if (!h) {
    SetError(nilHandleErr);
    return 0;
  }
  SetError(noErr);
  return BlockOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h) {
    SetError(nilHandleErr);
    return;
  }
  if (newSize < 0) {
    SetError(paramErr);
    return;
  }
  Block* block = BlockOf(h);
  // Within capacity only the size changes and the data stays put: capacity 64 resized from 10 to
  // 50 moves nothing.
  if (newSize <= block->capacity) {
    block->size = newSize;
    SetError(noErr);
    return;
  }
  if (block->locked) {
    SetError(memFullErr);
    return;
  }
  if (InjectedFailure()) {
    SetError(memFullErr);
    return;
  }
  size_t capacity = size_t(newSize);
  void* grown;
  // Large blocks come from the cache and are copied over; smaller ones are grown with realloc.
  if (capacity >= platform::blocks::kLargeBlock) {
    grown = platform::blocks::Take(capacity, &capacity);
    if (grown) {
      std::memcpy(grown, block->data, size_t(block->size));
      platform::blocks::Give(block->data, size_t(block->capacity));
    }
  } else {
    grown = std::realloc(block->data, capacity);
  }
  if (!grown) {
    SetError(memFullErr);
    return;
  }
  block->data = static_cast<char*>(grown);
  block->size = newSize;
  block->capacity = Size(capacity);
  SetError(noErr);
}

OSErr MemError(void) { return tMemError; }

}  // extern "C"

namespace platform::blocks {

bool TakeHandleBlock(Handle h, void** data, size_t* size, size_t* capacity) {
  // Hands the data out and leaves the handle an empty cache block, so the handle stays usable and
  // *h never becomes null.
  if (!h || BlockOf(h)->locked) return false;
  Block* block = BlockOf(h);
  size_t emptyCapacity;
  void* empty = Take(0, &emptyCapacity);
  if (!empty) return false;
  *data = block->data;
  *size = size_t(block->size);
  *capacity = size_t(block->capacity);
  block->data = static_cast<char*>(empty);
  block->size = 0;
  block->capacity = Size(emptyCapacity);
  return true;
}

}  // namespace platform::blocks

extern "C" {

void PlatformFailNextHandleAllocations(int count) {
  // Negative counts clear any pending failures.
  gFailAllocations.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

}  // extern "C"
