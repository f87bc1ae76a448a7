// The bytes the process holds on the heap, counted by standing in for malloc
// and its kin (forwarding to glibc's own). Every library of the process
// allocates through them, libcups included. Linked only into the memory
// benchmarks; in sanitized builds the sanitizer owns malloc and nothing is
// counted.
#pragma once

#include <cstddef>

namespace vekbench {

// False where nothing is counted.
bool HeapCounted();
// The bytes held now (usable sizes of the live blocks).
size_t HeapInUse();
// The most held at once since the last ResetHeapPeak.
size_t HeapPeak();
void ResetHeapPeak();

}  // namespace vekbench
