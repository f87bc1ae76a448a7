// Large blocks given back, kept for the thread's next large request.
//
// A saved option model goes through several blocks of a few hundred
// kilobytes (its items, the flattened form, the copies the streams make),
// freed as soon as it is saved or read. glibc returns such memory to the
// system at once, and the next save faults every page of it in again, which
// costs more than the work. The blocks of 64 KB or more that a thread
// releases stay with it (at most 16 and 16 MB, the latest displacing the
// oldest) for its next request that fits.
#pragma once

#include <cstddef>
#include <new>

#include "platform/types.h"

namespace platform::blocks {

inline constexpr size_t kLargeBlock = 64 * 1024;

// A block of at least size bytes (malloc'd, or a kept one); *capacity
// receives its size. Null when memory runs out.
void* Take(size_t size, size_t* capacity);
// Gives back a block Take gave (or any malloc'd block of that capacity).
void Give(void* block, size_t capacity);

// Detaches the handle's block (from Take), to be given back with Give, and
// leaves the handle empty; false (the handle untouched) when it is locked or
// memory for its new empty block runs out. Defined with the handles.
bool TakeHandleBlock(Handle h, void** block, size_t* size, size_t* capacity);

// A standard allocator over Take and Give, for containers that grow large.
template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) {}
  T* allocate(size_t n) {
    size_t capacity;
    void* block = Take(n * sizeof(T), &capacity);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) { Give(block, n * sizeof(T)); }
  template <typename U>
  bool operator==(const Allocator<U>&) const { return true; }
};

}  // namespace platform::blocks
