// Core Foundation subset of the platform stand-in.
#pragma once

#include "platform/types.h"

extern "C" {

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef const void* CFTypeRef;

// Ownership: objects returned by a Create or Copy function carry one reference
// that the caller releases; Get functions hand out borrowed references.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);

}  // extern "C"
