// The user-interface toolbox of the headless platform: one header per area
// under platform/hitoolbox/, gathered here. Windows and controls are models
// in memory that tests and the host drive through platform/testing.h.
#pragma once

#include "platform/hitoolbox/controls.h"
#include "platform/hitoolbox/databrowser.h"
#include "platform/hitoolbox/events.h"
#include "platform/hitoolbox/menus.h"
#include "platform/hitoolbox/nib.h"
#include "platform/hitoolbox/windows.h"
#include "platform/quickdraw.h"

extern "C" {

// Sounds the system beep: headless, it is counted with its duration
// (platform/testing.h).
void SysBeep(short duration);

}  // extern "C"
