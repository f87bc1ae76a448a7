// CustomCarbonEvent: one event carrying a command record, built on any
// thread and posted to a window's event target on the main event queue.
// Build it, add parameters, send it, let it go out of scope.
#pragma once

#include "platform/hitoolbox.h"

class CustomCarbonEvent {
 public:
  // With a window: an event of the class and kind, stamped with the current
  // event time, marked as a user event, with the command as its direct
  // object (typeHICommand); valid when that worked. Without a window
  // nothing is made and the object is not valid.
  CustomCarbonEvent(HICommand command, WindowRef window, UInt32 eventClass, UInt32 eventKind);
  // Releases the event (a posted event is kept by the queue).
  virtual ~CustomCarbonEvent();
  CustomCarbonEvent(const CustomCarbonEvent&) = delete;
  CustomCarbonEvent& operator=(const CustomCarbonEvent&) = delete;

  // -50 when not valid; else the status of setting the parameter.
  OSStatus addParameter(UInt32 name, void* data, UInt32 size, UInt32 type);
  // -50 when not valid or without target; else sets the post target.
  OSStatus setEventTarget(EventTargetRef target);
  // Nothing when not valid. Otherwise makes the window's event target the
  // post target, posts the event to the queue (the main one when null) at
  // the priority, and wakes the main thread (gEventHack).
  void send(EventQueueRef queue, short priority);

  bool isValid() const { return mValid; }
  EventRef event() const { return mEvent; }

 private:
  WindowRef mWindow;
  bool mValid;
  EventRef mEvent;
};
