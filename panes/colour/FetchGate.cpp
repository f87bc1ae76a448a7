/*
 * Passes a fetch's progress reports to the pane's handler through the fetch's gate. Each progress
 * call first checks for a user cancel, then runs inside the gate, and a shut gate turns the answer
 * into a cancel. Errors are stored before the gate is tried.
 */
#include "FetchGate.h"

GatedProgress::GatedProgress(FetchGate& gate, ProgressHandler* target)
    : ProgressHandler(nullptr, nullptr), mGate(gate), mTarget(target) {}

OSStatus GatedProgress::Pass(const std::function<OSStatus(ProgressHandler&)>& call) {
  // A cancel answers at once, so a cancelled fetch no longer waits on the gate for its progress
  // reports.
  if (isUserCancelled()) return kProgressUserCancelled;
  OSStatus status = noErr;
  const bool open = mGate.Enter([&] {
    if (mTarget) status = call(*mTarget);
  });
  // Enter returns false once the query was stopped; the fetch must then stop building, so a shut
  // gate answers as a cancel. Without a target, status stays noErr.
  return open ? status : OSStatus(kProgressUserCancelled);
}

OSStatus GatedProgress::initProgress() {
  return Pass([](ProgressHandler& target) { return target.initProgress(); });
}

OSStatus GatedProgress::updateProgress(UInt32 code, void* data, int value) {
  return Pass([&](ProgressHandler& target) { return target.updateProgress(code, data, value); });
}

OSStatus GatedProgress::startProgress(UInt32 code, void* data, int value) {
  return Pass([&](ProgressHandler& target) { return target.startProgress(code, data, value); });
}

OSStatus GatedProgress::endProgress(UInt32 code, void* data, int value) {
  return Pass([&](ProgressHandler& target) { return target.endProgress(code, data, value); });
}

OSStatus GatedProgress::reportError(UInt32 error, UInt32 code, void* data, int value) {
  // Stored whether or not the gate is open, so lastError still holds the error after the query was
  // stopped.
  mLastError = error;
  OSStatus status = noErr;
  mGate.Enter([&] {
    if (mTarget) status = mTarget->reportError(error, code, data, value);
  });
  return status;
}
