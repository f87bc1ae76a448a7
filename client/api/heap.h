// The client's heap and clock. Every block the client hands to its callers
// comes from meltrin_core_malloc and goes back through meltrin_core_free.
#pragma once

#include <cstddef>
#include <sys/time.h>

// A zero-filled block of size bytes (one byte when size is 0), or null.
void* meltrin_core_malloc(size_t size);
// A zero-filled block of count * size bytes, or null (also on overflow).
void* meltrin_core_calloc(size_t count, size_t size);
// A copy of text in a new block; null for null.
char* meltrin_core_strdup(const char* text);
// Frees a block; null is ignored.
void meltrin_core_free(void* block);

// The wall-clock time; the time zone (may be null) is filled as gettimeofday does.
int multios_gettimeofday(struct timeval* tv, struct timezone* tz);
