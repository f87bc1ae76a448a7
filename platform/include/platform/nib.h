// Interface-file references. An interface file is Contents/Resources/<name>.nib
// in a bundle (see ARCHITECTURE.md for its format); the windows inside it are
// built by the interface toolbox (platform/hitoolbox.h).
#pragma once

#include "platform/cf/bundle.h"

extern "C" {

typedef struct OpaqueIBNibRef* IBNibRef;

enum { kIBCarbonRuntimeCantFindNibFile = -10960 };

// A new reference to the bundle's interface file <nibName>.nib: noErr, or
// paramErr for null arguments, kIBCarbonRuntimeCantFindNibFile when the file
// does not exist, memFullErr. *outNibRef is null on failure.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName,
                                        IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef inNibRef);

}  // extern "C"
