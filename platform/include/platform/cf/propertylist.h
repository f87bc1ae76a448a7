// Property lists in the published XML format 1.0: dictionaries (string keys),
// arrays, strings, data, integers, reals, booleans and dates.
#pragma once

#include "platform/cf/base.h"
#include "platform/cf/data.h"
#include "platform/cf/date.h"

extern "C" {

typedef CFTypeRef CFPropertyListRef;

typedef CFIndex CFPropertyListFormat;
enum {
  kCFPropertyListOpenStepFormat = 1,
  kCFPropertyListXMLFormat_v1_0 = 100,
  kCFPropertyListBinaryFormat_v1_0 = 200,
};

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2,
};

// Property-list error codes (domain kCFErrorDomainCocoa).
enum {
  kCFPropertyListReadCorruptError = 3840,
  kCFPropertyListWriteInvalidError = 3851,
};

// Parses XML property-list data. Containers (and, with the leaves option,
// strings and data) are created mutable as asked. Malformed input, nesting
// deeper than 256 levels, bad base64, numbers out of range, unknown elements
// or entity references give null and, when error is given, a new error the
// caller releases. format receives kCFPropertyListXMLFormat_v1_0.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data,
                                               CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);
// The XML form (only kCFPropertyListXMLFormat_v1_0): XML declaration,
// DOCTYPE, <plist version="1.0">, one element per line indented by tabs,
// dictionary keys in sorted order. Null (and an error) for other formats,
// non-property-list objects, non-string keys and characters XML cannot hold.
CFDataRef CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options,
                                   CFErrorRef* error);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

}  // extern "C"
