// Multiprocessing Services semaphores of the platform stand-in: counting
// semaphores with a maximum, waited on with a duration.
#pragma once

#include "platform/types.h"

extern "C" {

typedef struct OpaqueMPSemaphoreID* MPSemaphoreID;
typedef UInt32 MPSemaphoreCount;

// A duration: positive values are milliseconds, negative values microseconds.
typedef SInt32 Duration;
enum {
  kDurationImmediate = 0,
  kDurationForever = 0x7FFFFFFF,
  kDurationMillisecond = 1,
  kDurationMicrosecond = -1,
  kDurationSecond = 1000,
};

enum {
  kMPTimeoutErr = -29296,
  kMPInsufficientResourcesErr = -29294,
  kMPInvalidIDErr = -29292,
  kMPParamErr = -50,
};

// Creates a semaphore holding initialValue (at most maximumValue, which must
// be at least 1). The caller deletes it with MPDeleteSemaphore.
OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue,
                           MPSemaphoreID* semaphore);

// Waits until the count is above 0 and takes one, or until the duration has
// passed (kMPTimeoutErr). kDurationImmediate only tries; kDurationForever
// waits without limit. Any thread may call it.
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);

// Adds one to the count and wakes one waiter; kMPInsufficientResourcesErr,
// with the count unchanged, when it is already at its maximum. The call is
// done with the semaphore before any waiter it lets through returns, so
// that waiter may delete it at once.
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);

// Frees the semaphore. No thread may be waiting on it or use it afterwards.
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);

}  // extern "C"
