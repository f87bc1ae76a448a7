// CFDate and CFError.
#pragma once

#include "platform/cf/base.h"

extern "C" {

// Seconds since 2001-01-01 00:00:00 UTC.
typedef double CFAbsoluteTime;
typedef double CFTimeInterval;
#define kCFAbsoluteTimeIntervalSince1970 978307200.0

typedef const struct CFDateObject* CFDateRef;

CFTypeID CFDateGetTypeID(void);
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
CFDateRef CFDateCreate(CFAllocatorRef alloc, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

typedef const struct CFErrorObject* CFErrorRef;
typedef CFStringRef CFErrorDomain;

// The domain of property-list errors.
extern const CFErrorDomain kCFErrorDomainCocoa;

CFTypeID CFErrorGetTypeID(void);
// A new error with a description (copied).
CFErrorRef CFErrorCreateWithDescription(CFAllocatorRef alloc, CFErrorDomain domain, CFIndex code,
                                        CFStringRef description);
CFErrorDomain CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);
CFStringRef CFErrorCopyDescription(CFErrorRef err);

}  // extern "C"
