/*
 * Wraps the C heap so that zero-size and overflowing requests are settled before the C library
 * sees them, and supplies the assertion failure path, which prints file, line and text to stderr
 * and then aborts.
 */
#include "client/api/heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/api/meltrin_assert.h"

void meltrin_assert_fail(const char* text, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, text);
  std::fflush(stderr);
  std::abort();
}

// A zero size becomes one byte, so a successful call never returns null for a size of 0.
void* meltrin_core_malloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void* meltrin_core_calloc(size_t count, size_t size) {
  if (count == 0 || size == 0) return meltrin_core_malloc(0);
  if (count > SIZE_MAX / size) return nullptr;
  return std::calloc(count, size);
}

char* meltrin_core_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(meltrin_core_malloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

void meltrin_core_free(void* block) { std::free(block); }

int multios_gettimeofday(struct timeval* tv, struct timezone* tz) {
  // glibc's gettimeofday takes void* for the zone; keep the caller's record.
  return gettimeofday(tv, tz);
}
