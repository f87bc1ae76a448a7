#include "threads/VEKMutex.h"

#include <cerrno>

VEKMutex::VEKMutex() : mInitialized(false), mLocked(false) {
  // An error-checking mutex knows its owner, so that a wrong unlock fails
  // instead of corrupting it and the destructor can tell who holds it.
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return;
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  mInitialized = pthread_mutex_init(&mMutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
}

VEKMutex::~VEKMutex() {
  if (!mInitialized) return;
  if (pthread_mutex_trylock(&mMutex) == 0) {
    pthread_mutex_unlock(&mMutex);  // it was free
  } else if (pthread_mutex_unlock(&mMutex) != 0) {
    // Another thread holds it (ours would have been released just now):
    // wait until it lets go.
    pthread_mutex_lock(&mMutex);
    pthread_mutex_unlock(&mMutex);
  }
  pthread_mutex_destroy(&mMutex);
}

void VEKMutex::lock() {
  if (mInitialized && pthread_mutex_lock(&mMutex) == 0) mLocked = true;
}

int VEKMutex::trylock() {
  if (!mInitialized) return EINVAL;
  int result = pthread_mutex_trylock(&mMutex);
  if (result == 0) mLocked = true;
  return result;
}

void VEKMutex::unlock() {
  if (!mInitialized) return;
  // The flag is cleared first: once the mutex is free, a waiting destructor
  // may end the object.
  const bool was = mLocked.exchange(false);
  if (pthread_mutex_unlock(&mMutex) != 0) mLocked = was;
}

bool VEKMutex::islocked() { return mLocked; }
