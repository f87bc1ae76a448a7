// CFData and CFMutableData: owned byte buffers.
#pragma once

#include "platform/cf/base.h"

extern "C" {

typedef const struct CFDataObject* CFDataRef;
typedef struct CFDataObject* CFMutableDataRef;

CFTypeID CFDataGetTypeID(void);
// Copies the bytes. bytes may be null when length is 0.
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFDataRef CFDataCreateCopy(CFAllocatorRef alloc, CFDataRef theData);
// capacity 0 means unbounded; a non-zero capacity caps the length.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity,
                                         CFDataRef theData);

CFIndex CFDataGetLength(CFDataRef theData);
// The pointer stays valid until the data is changed or released. May be null
// for empty data.
const UInt8* CFDataGetBytePtr(CFDataRef theData);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
// Copies the range; a range outside the data copies nothing.
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);

// New bytes are zero.
void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);

}  // extern "C"
