/*
 * Wraps a platform semaphore in a heap object: create picks its maximum count, every take goes
 * through waitFor, which maps the platform status to 0, the time-out code or -1, and timed takes
 * convert their microseconds to a platform Duration.
 */
#include "client/api/mutex.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>

#include "platform/system/multiprocessing.h"

struct meltrin_mutex {
  MPSemaphoreID semaphore;
};

meltrin_mutex* mutex_create(int kind) {
  auto* m = new (std::nothrow) meltrin_mutex{nullptr};
  if (m == nullptr) {
    errno = ENOMEM;
    std::perror("mutex_create: MPCreateSemaphore");
    return nullptr;
  }
  MPSemaphoreCount maximum = kind == MELTRIN_MUTEX_COUNTING ? 999 : 1;
  if (MPCreateSemaphore(maximum, 1, &m->semaphore) != noErr) {
    errno = ENOMEM;
    std::perror("mutex_create: MPCreateSemaphore");
    delete m;
    return nullptr;
  }
  return m;
}

static int waitFor(meltrin_mutex* m, Duration d) {
  if (m == nullptr) return -1;
  OSStatus s = MPWaitOnSemaphore(m->semaphore, d);
  if (s == noErr) return 0;
  return s == kMPTimeoutErr ? MELTRIN_MUTEX_TIMEOUT : -1;
}

int mutex_take(meltrin_mutex* m) { return waitFor(m, kDurationForever) == 0 ? 0 : -1; }

int mutex_trytake(meltrin_mutex* m) { return waitFor(m, kDurationImmediate) == 0 ? 0 : -1; }

// A platform duration for a time-out: milliseconds when whole, else
// microseconds while they fit, else milliseconds rounded up.
static Duration toDuration(long long us) {
  // Negative Durations count microseconds: 1500 us becomes -1500, 2 s becomes 2000 ms, and
  // 3000000001 us, too large for microseconds, becomes 3000001 ms.
  if (us % 1000 != 0 && us <= INT_MAX) return static_cast<Duration>(-us);
  long long ms = (us + 999) / 1000;
  return ms >= kDurationForever ? kDurationForever - 1 : static_cast<Duration>(ms);
}

int mutex_take_timed(meltrin_mutex* m, long seconds, long microseconds) {
  long long us = static_cast<long long>(seconds) * 1000000 + microseconds;
  // A zero or negative time tries once without waiting.
  return waitFor(m, us <= 0 ? kDurationImmediate : toDuration(us));
}

int mutex_give(meltrin_mutex* m) {
  if (m == nullptr) return -1;
  return MPSignalSemaphore(m->semaphore) == noErr ? 0 : -1;
}

void mutex_destroy(meltrin_mutex* m) {
  if (m == nullptr) return;
  MPDeleteSemaphore(m->semaphore);
  delete m;
}
