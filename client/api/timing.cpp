#include "client/api/timing.h"

#include <climits>
#include <cstdint>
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

int trpc_seconds_to_ms(int seconds) {
  int64_t ms = int64_t{seconds} * trpc_timing_get().second_ms;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
