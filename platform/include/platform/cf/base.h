// Core Foundation base: the object model every CF type shares.
#pragma once

#include "platform/types.h"

extern "C" {

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef const void* CFTypeRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  CFRange range = {location, length};
  return range;
}

enum { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };

// Only the default allocator exists; every allocator argument is ignored.
typedef const struct CFAllocatorObject* CFAllocatorRef;
#define kCFAllocatorDefault ((CFAllocatorRef)0)

typedef const struct CFStringObject* CFStringRef;
typedef struct CFStringObject* CFMutableStringRef;

// Ownership: objects returned by a Create or Copy function carry one reference
// that the caller releases; Get functions hand out borrowed references.
// Retain and release are safe from any thread. Null is never a valid object
// for CFRetain/CFRelease on the real platform; here it is ignored.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
// 0 for null.
CFTypeID CFGetTypeID(CFTypeRef cf);

// Value equality across the CF types (strings by characters, numbers by
// value, collections element-wise); identity for the others. False if either
// side is null.
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
// Equal objects hash alike.
CFHashCode CFHash(CFTypeRef cf);

}  // extern "C"
