// CFRunLoop: one run loop per thread, performing signalled sources while it
// runs. The headless event queue wakes the dialog thread through it.
#pragma once

#include "platform/cf/base.h"

extern "C" {

typedef struct CFRunLoopObject* CFRunLoopRef;
typedef struct CFRunLoopSourceObject* CFRunLoopSourceRef;
typedef double CFTimeInterval;

// A source added to the common modes runs in every mode; one added to a
// named mode runs only in that mode.
extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

typedef struct {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
  Boolean (*equal)(const void* info1, const void* info2);
  CFHashCode (*hash)(const void* info);
  void (*schedule)(void* info, CFRunLoopRef rl, CFStringRef mode);
  void (*cancel)(void* info, CFRunLoopRef rl, CFStringRef mode);
  void (*perform)(void* info);
} CFRunLoopSourceContext;

typedef SInt32 CFRunLoopRunResult;
enum {
  kCFRunLoopRunFinished = 1,  // no source in the mode
  kCFRunLoopRunStopped = 2,
  kCFRunLoopRunTimedOut = 3,
  kCFRunLoopRunHandledSource = 4,
};

CFTypeID CFRunLoopGetTypeID(void);
CFTypeID CFRunLoopSourceGetTypeID(void);

// The calling thread's run loop, made on first use (borrowed).
CFRunLoopRef CFRunLoopGetCurrent(void);
// The run loop of the process's main thread, from any thread (borrowed).
CFRunLoopRef CFRunLoopGetMain(void);

// Runs the current thread's run loop in the mode until it is stopped, the
// time passes, or (when asked) one source has been performed. Signalled
// sources are performed in order of their order value. Sources may be
// signalled, added and removed from any thread, also from a perform callback.
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled);
// Runs in the default mode until stopped or left without sources.
void CFRunLoopRun(void);
// Makes the current or next run of rl return kCFRunLoopRunStopped.
void CFRunLoopStop(CFRunLoopRef rl);
// Interrupts rl's wait so that it looks at its sources again.
void CFRunLoopWakeUp(CFRunLoopRef rl);
Boolean CFRunLoopIsWaiting(CFRunLoopRef rl);

// The context is copied and its info retained through its retain callback.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef alloc, CFIndex order,
                                         CFRunLoopSourceContext* context);
// The run loop retains the source while it holds it.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
// Marks the source for performing and wakes every run loop that holds it.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// Removes the source from every run loop; it is never performed again.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source);
void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext* context);

}  // extern "C"
