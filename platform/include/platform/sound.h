// Sound Manager: the system beep. Headless, beeps are counted
// (StandInBeepCount in platform/standin.h).
#pragma once

#include "platform/types.h"

extern "C" {

void SysBeep(short duration);

}  // extern "C"
