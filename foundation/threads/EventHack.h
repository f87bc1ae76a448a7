// EventHack: a run-loop source on the loading thread's run loop that a
// worker signals after posting an event, so that the main thread's run loop
// returns from its wait and the event is dispatched at once, also while the
// dialog sits in a modal loop. One instance, gEventHack, is built when the
// bundle is loaded; its source lives until the process ends.
#pragma once

#include "platform/corefoundation.h"

class EventHack {
 public:
  // Runs testHack().
  EventHack();

  // Once per loaded copy of this library: records the calling thread's run
  // loop, creates a source whose perform does nothing and adds it to that
  // run loop for the common modes (the run loop keeps the reference).
  // 0; -1 when it already ran; -5 when the source cannot be created.
  int testHack();
  // Signals the source and wakes the main event loop's run loop; nothing
  // without a source. Safe from any thread.
  void wakeHack();

 private:
  static bool sRan;
  static CFRunLoopRef sRunLoop;
  static CFRunLoopSourceRef sSource;
};

extern EventHack gEventHack;
