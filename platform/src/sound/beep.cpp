// The system beep, counted instead of sounded.
#include <atomic>

#include "platform/sound.h"
#include "platform/standin.h"

namespace {
std::atomic<CFIndex> gBeeps{0};
}

extern "C" {

void SysBeep(short) { ++gBeeps; }

CFIndex StandInBeepCount(void) { return gBeeps; }

}  // extern "C"
