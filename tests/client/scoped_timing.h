// Changes the client's waits for a test (shorter ones to wait out, or ones
// so long that only the behaviour under test can end them); restores them
// afterwards.
#pragma once

#include "client/api/timing.h"

namespace testing_wire {

class ScopedTiming {
 public:
  explicit ScopedTiming(void (*change)(trpc_timing&)) : saved_(trpc_timing_get()) {
    trpc_timing t = saved_;
    change(t);
    trpc_timing_set_for_testing(t);
  }
  ~ScopedTiming() { trpc_timing_set_for_testing(saved_); }
  ScopedTiming(const ScopedTiming&) = delete;
  ScopedTiming& operator=(const ScopedTiming&) = delete;

 private:
  trpc_timing saved_;
};

// Every time-out of a connect and of a call lasts a day: a wait that only
// a cancel or a stop should end cannot end by itself within a test's time.
inline void DayLongTimeouts(trpc_timing& t) {
  t.connect_default_ms = t.second_ms = t.payload_ms = 86400 * 1000;
}

}  // namespace testing_wire
