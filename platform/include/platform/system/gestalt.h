// Gestalt: a process-wide registry of values by selector. The system answers
// a few selectors of its own ('sysv', the system version); programs register
// their own selectors to share a value between the code they load (one
// registry per process, whatever bundle asks). A value is pointer-sized, so
// that a registered value may hold the address of a process-wide object.
// Safe from any thread.
#pragma once

#include "platform/types.h"

extern "C" {

enum {
  gestaltUndefSelectorErr = -5551,  // no value under the selector
  gestaltDupSelectorErr = -5552,    // NewGestaltValue: the selector is taken
};

enum : UInt32 {
  gestaltSystemVersion = FOUR_CHAR_CODE("sysv"),
};

// The system version the stand-in reports under 'sysv': Mac OS X 10.4.9, in
// the binary-coded form 0x1049.
enum { kStandInSystemVersion = 0x1049 };

// The value under the selector in *response (left unchanged on failure):
// gestaltUndefSelectorErr when there is none, paramErr for a null response.
OSErr Gestalt(OSType selector, long* response);
// Registers a new selector: gestaltDupSelectorErr when it has a value.
OSErr NewGestaltValue(OSType selector, long newValue);
// Replaces the value of a registered selector: gestaltUndefSelectorErr when
// there is none.
OSErr ReplaceGestaltValue(OSType selector, long replacementValue);
// Sets the value, registering the selector when needed.
OSErr SetGestaltValue(OSType selector, long newValue);
// Removes the selector: gestaltUndefSelectorErr when there is none.
OSErr DeleteGestaltValue(OSType selector);

}  // extern "C"
