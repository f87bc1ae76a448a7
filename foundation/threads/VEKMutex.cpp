#include "threads/VEKMutex.h"

#include <cerrno>

VEKMutex::VEKMutex() : mInitialized(false), mLocked(false) {
  // An error-checking mutex refuses what its owner must not do (a second
  // lock by its holder fails instead of waiting for ever). Who holds it is
  // kept here too, so that another thread's unlock is refused before it
  // reaches the platform.
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return;
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  mInitialized = pthread_mutex_init(&mMutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
}

VEKMutex::~VEKMutex() {
  if (!mInitialized) return;
  if (pthread_mutex_trylock(&mMutex) == 0 || HeldByCaller()) {
    pthread_mutex_unlock(&mMutex);  // it was free, or the destroying thread held it
  } else {
    // Another thread holds it: wait until it lets go.
    pthread_mutex_lock(&mMutex);
    pthread_mutex_unlock(&mMutex);
  }
  pthread_mutex_destroy(&mMutex);
}

bool VEKMutex::HeldByCaller() const { return mLocked && pthread_equal(mOwner, pthread_self()); }

void VEKMutex::lock() {
  if (!mInitialized || pthread_mutex_lock(&mMutex) != 0) return;
  mOwner = pthread_self();
  mLocked = true;
}

int VEKMutex::trylock() {
  if (!mInitialized) return EINVAL;
  int result = pthread_mutex_trylock(&mMutex);
  if (result == 0) {
    mOwner = pthread_self();
    mLocked = true;
  }
  return result;
}

void VEKMutex::unlock() {
  // Another thread's unlock is refused here, before the platform would be
  // asked to unlock a mutex the caller does not hold.
  if (!mInitialized || !HeldByCaller()) return;
  // The flag is cleared first: once the mutex is free, a waiting destructor
  // may end the object.
  mLocked = false;
  if (pthread_mutex_unlock(&mMutex) != 0) mLocked = true;
}

bool VEKMutex::islocked() { return mLocked; }
