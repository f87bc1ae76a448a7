// What tests and the host may read of the stand-in's own bookkeeping. These
// calls have no counterpart on the original platform.
#pragma once

#include "platform/cf/uuid.h"

extern "C" {

// Live instances registered for a factory (CFPlugInAddInstanceForFactory
// minus CFPlugInRemoveInstanceForFactory).
CFIndex StandInPlugInInstanceCount(CFUUIDRef factoryID);

}  // extern "C"

extern "C" {

// Interface-file references made by CreateNibReferenceWithCFBundle so far,
// and those not yet disposed of.
CFIndex StandInNibLoadCount(void);
CFIndex StandInNibLiveCount(void);

}  // extern "C"
