// The system beep, counted instead of sounded.
#include <mutex>
#include <vector>

#include "platform/testing.h"

namespace {

// Holds the beep durations in call order; SysBeep and the headless queries share it under its
// mutex. It is a function-local static, so it is built on first use.
struct Beeps {
  std::mutex mutex;
  std::vector<int> durations;  // guarded by mutex
};

Beeps& beeps() {
  static Beeps b;
  return b;
}

}  // namespace

extern "C" void SysBeep(short duration) {
  std::lock_guard<std::mutex> lock(beeps().mutex);
  beeps().durations.push_back(duration);
}

namespace headless {

int BeepCount() {
  std::lock_guard<std::mutex> lock(beeps().mutex);
  return int(beeps().durations.size());
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep beeping.
std::vector<int> BeepDurations() {
  std::lock_guard<std::mutex> lock(beeps().mutex);
  return beeps().durations;
}

void ResetBeeps() {
  std::lock_guard<std::mutex> lock(beeps().mutex);
  beeps().durations.clear();
}

}  // namespace headless
