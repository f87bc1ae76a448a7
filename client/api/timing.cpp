#include "client/api/timing.h"

#include <mutex>

namespace {
std::mutex gTimingMutex;
trpc_timing gTiming;  // guarded by gTimingMutex
}  // namespace

trpc_timing trpc_timing_get() {
  std::lock_guard<std::mutex> lock(gTimingMutex);
  return gTiming;
}

void trpc_timing_set_for_testing(const trpc_timing& timing) {
  std::lock_guard<std::mutex> lock(gTimingMutex);
  gTiming = timing;
}
