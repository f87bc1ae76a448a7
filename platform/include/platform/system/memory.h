// Memory Manager: relocatable blocks (handles) from the application heap and
// from temporary memory. Both come from the C heap here, so either may be
// disposed of with DisposeHandle.
#pragma once

#include "platform/types.h"

extern "C" {

enum { nilHandleErr = -109 };

// A new block of byteCount bytes (uninitialised), or null; MemError() tells
// why. The caller disposes of it with DisposeHandle.
Handle NewHandle(Size byteCount);
// The same from temporary memory; the status also goes to *resultCode.
Handle TempNewHandle(Size logicalSize, OSErr* resultCode);
void DisposeHandle(Handle h);

// A locked block never moves: growing it beyond its allocation fails with
// memFullErr instead of invalidating pointers taken from *h.
void HLock(Handle h);
void HUnlock(Handle h);
Size GetHandleSize(Handle h);
// Keeps the first min(old, new) bytes; on failure the block is unchanged.
void SetHandleSize(Handle h, Size newSize);

// Status of the calling thread's last Memory Manager call.
OSErr MemError(void);

// Test support: the next `count` handle allocations of this process fail
// with memFullErr (0 turns the fault off).
void PlatformFailNextHandleAllocations(int count);

}  // extern "C"
