// VEKMutex: a small mutex over the platform's threads. Any thread may lock
// and unlock it; only the thread that locked it may unlock it (an unlock from
// another thread fails and changes nothing).
#pragma once

#include <pthread.h>

#include <atomic>

class VEKMutex {
 public:
  VEKMutex();
  // Never destroys a locked mutex: a lock the destroying thread holds is
  // released first; one held by another thread is waited for.
  virtual ~VEKMutex();
  VEKMutex(const VEKMutex&) = delete;
  VEKMutex& operator=(const VEKMutex&) = delete;

  // Waits for the mutex; sets the locked flag when it was obtained.
  virtual void lock();
  // Takes the mutex when it is free, without waiting: 0 when taken, else the
  // platform's result.
  virtual int trylock();
  // Releases it; clears the locked flag when that succeeded.
  virtual void unlock();
  // The locked flag (any thread may ask).
  virtual bool islocked();

 private:
  bool HeldByCaller() const;

  pthread_mutex_t mMutex;
  bool mInitialized;
  std::atomic<bool> mLocked;
  std::atomic<pthread_t> mOwner{};  // the thread that holds it, while locked
};
