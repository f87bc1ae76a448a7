/*
 * The one global instance is built at load and installs a do-nothing source on the loading
 * thread's run loop; wakeHack later signals that source and wakes the main run loop.
 */
#include "threads/EventHack.h"

bool EventHack::sRan = false;
CFRunLoopRef EventHack::sRunLoop = nullptr;
CFRunLoopSourceRef EventHack::sSource = nullptr;

EventHack gEventHack;

EventHack::EventHack() { testHack(); }

int EventHack::testHack() {
  if (sRan) return -1;
  sRan = true;
  sRunLoop = CFRunLoopGetCurrent();
  CFRunLoopSourceContext context = {};
  context.perform = [](void*) {};
  CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
  if (!source) return -5;
  CFRunLoopAddSource(sRunLoop, source, kCFRunLoopCommonModes);
  // The run loop keeps its own reference, so sSource stays usable after this release.
  CFRelease(source);
  sSource = source;
  return 0;
}

void EventHack::wakeHack() {
  if (!sSource) return;
  CFRunLoopSourceSignal(sSource);
  CFRunLoopWakeUp(CFRunLoopGetMain());
}
