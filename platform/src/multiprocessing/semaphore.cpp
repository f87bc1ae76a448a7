// Counting semaphores over a mutex and a condition variable.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/system/multiprocessing.h"

// State shared by waiters and signallers. count stays between zero and maximum, because creation
// requires initial ≤ maximum and a signal never raises it past maximum.
struct OpaqueMPSemaphoreID {
  std::mutex mutex;
  std::condition_variable available;
  MPSemaphoreCount count;      // guarded by mutex
  const MPSemaphoreCount maximum;
  OpaqueMPSemaphoreID(MPSemaphoreCount max, MPSemaphoreCount initial) : count(initial), maximum(max) {}
};

namespace {

// The sign picks the unit. For example, -250 waits 250 µs and 250 waits 250 ms. The forever and
// immediate values are handled before this is called.
std::chrono::microseconds durationToMicroseconds(Duration d) {
  if (d < 0) return std::chrono::microseconds(-static_cast<int64_t>(d));
  return std::chrono::milliseconds(d);
}

}  // namespace

extern "C" {

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue,
                           MPSemaphoreID* semaphore) {
  if (semaphore == nullptr || maximumValue == 0 || initialValue > maximumValue) return kMPParamErr;
  *semaphore = new (std::nothrow) OpaqueMPSemaphoreID(maximumValue, initialValue);
  if (*semaphore == nullptr) return kMPInsufficientResourcesErr;
  return noErr;
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout) {
  if (semaphore == nullptr) return kMPInvalidIDErr;
  std::unique_lock<std::mutex> lock(semaphore->mutex);
  // wait and wait_for re-check this predicate under the lock, so a spurious wakeup never takes a
  // count.
  auto ready = [semaphore] { return semaphore->count > 0; };
  if (timeout == kDurationForever) {
    semaphore->available.wait(lock, ready);
  } else if (timeout == kDurationImmediate) {
    if (!ready()) return kMPTimeoutErr;
  } else if (!semaphore->available.wait_for(lock, durationToMicroseconds(timeout), ready)) {
    return kMPTimeoutErr;
  }
  --semaphore->count;
  return noErr;
}

OSStatus MPSignalSemaphore(MPSemaphoreID semaphore) {
  if (semaphore == nullptr) return kMPInvalidIDErr;
  // Notified under the lock: a waiter that takes the count cannot return,
  // and free the semaphore, before the signaller's last touch of it.
  std::lock_guard<std::mutex> lock(semaphore->mutex);
  // A full semaphore refuses the signal instead of growing. With maximum 1 and count 1, the call
  // returns kMPInsufficientResourcesErr and leaves count at 1.
  if (semaphore->count >= semaphore->maximum) return kMPInsufficientResourcesErr;
  ++semaphore->count;
  semaphore->available.notify_one();
  return noErr;
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore) {
  if (semaphore == nullptr) return kMPInvalidIDErr;
  // The mutex and condition variable are destroyed with it, so no thread may still be waiting or
  // signalling.
  delete semaphore;
  return noErr;
}

}  // extern "C"
