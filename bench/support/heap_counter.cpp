/*
 * Replaces malloc, free and their kin with wrappers that forward to glibc's __libc_ functions
 * while keeping a running total of the usable bytes of live blocks and the highest total reached.
 * Each allocation passes through Counted and each release through Uncount; realloc does both.
 * ResetHeapPeak lowers the peak to the current total.
 */
#include "heap_counter.h"

#include <malloc.h>
#include <stdlib.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace vekbench {
// With a sanitizer build every query reports zero, so callers check HeapCounted first.
bool HeapCounted() { return false; }
size_t HeapInUse() { return 0; }
size_t HeapPeak() { return 0; }
void ResetHeapPeak() {}
}  // namespace vekbench

#else

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<size_t> gInUse{0};
std::atomic<size_t> gPeak{0};

void* Counted(void* block) {
  if (!block) return block;
  // fetch_add returns the total before this block, so adding its size again gives the total after
  // it.
  size_t now = gInUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
               malloc_usable_size(block);
  size_t peak = gPeak.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads peak, so the loop ends once any thread has stored a
  // peak at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return block;
}

void Uncount(void* block) {
  if (block) gInUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }

void free(void* block) noexcept {
  Uncount(block);
  __libc_free(block);
}

void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) noexcept {
  size_t old = block ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  // The old block is gone when a new one comes back or size 0 freed it; a failed grow leaves it
  // live and counted.
  if (moved || size == 0) gInUse.fetch_sub(old, std::memory_order_relaxed);
  return Counted(moved);
}

void* memalign(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  void* block = memalign(alignment, size);
  if (!block) return 12;  // ENOMEM
  *out = block;
  return 0;
}

void* valloc(size_t size) noexcept { return memalign(4096, size); }

// Rounds up to whole pages: 5000 bytes becomes 8192.
void* pvalloc(size_t size) noexcept { return memalign(4096, (size + 4095) & ~size_t(4095)); }

}  // extern "C"

namespace vekbench {
bool HeapCounted() { return true; }
size_t HeapInUse() { return gInUse.load(std::memory_order_relaxed); }
size_t HeapPeak() { return gPeak.load(std::memory_order_relaxed); }
void ResetHeapPeak() { gPeak.store(HeapInUse(), std::memory_order_relaxed); }
}  // namespace vekbench

#endif
