// Two scope holders of the printer-status pane: a VEKMutex held for a scope,
// and the current QuickDraw port set for a scope (DrawingPort).
#pragma once

#include "platform/quickdraw.h"
#include "threads/VEKMutex.h"

namespace statora {

class StatusLock {
 public:
  explicit StatusLock(VEKMutex& mutex) : mMutex(mutex) { mMutex.lock(); }
  ~StatusLock() { mMutex.unlock(); }
  StatusLock(const StatusLock&) = delete;
  StatusLock& operator=(const StatusLock&) = delete;

 private:
  VEKMutex& mMutex;
};

// Makes the window's port current; its destructor sets the port that was
// current before again.
class DrawingPort {
 public:
  explicit DrawingPort(WindowRef window) {
    GetPort(&mSaved);
    SetPortWindowPort(window);
  }
  ~DrawingPort() { SetPort(mSaved); }
  DrawingPort(const DrawingPort&) = delete;
  DrawingPort& operator=(const DrawingPort&) = delete;

 private:
  GrafPtr mSaved = nullptr;
};

}  // namespace statora
