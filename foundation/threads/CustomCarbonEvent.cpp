/*
 * Builds one user event carrying a command record, lets callers attach parameters, then posts it
 * to the window's event target on a queue and wakes the main run loop through gEventHack.
 */
#include "threads/CustomCarbonEvent.h"

#include "threads/EventHack.h"

CustomCarbonEvent::CustomCarbonEvent(HICommand command, WindowRef window, UInt32 eventClass, UInt32 eventKind)
    : mWindow(window), mValid(false), mEvent(nullptr) {
  // Without a window the event stays null and not valid, so every later call returns -50 or does
  // nothing.
  if (!window) return;
  if (CreateEvent(nullptr, eventClass, eventKind, GetCurrentEventTime(), kEventAttributeUserEvent, &mEvent) != noErr)
    return;
  mValid = SetEventParameter(mEvent, kEventParamDirectObject, typeHICommand, sizeof command, &command) == noErr;
}

CustomCarbonEvent::~CustomCarbonEvent() {
  if (mEvent) ReleaseEvent(mEvent);
}

OSStatus CustomCarbonEvent::addParameter(UInt32 name, void* data, UInt32 size, UInt32 type) {
  if (!mValid) return paramErr;
  return SetEventParameter(mEvent, name, type, size, data);
}

OSStatus CustomCarbonEvent::setEventTarget(EventTargetRef target) {
  if (!mValid || !target) return paramErr;
  return SetEventParameter(mEvent, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
}

void CustomCarbonEvent::send(EventQueueRef queue, short priority) {
  if (!mValid) return;
  // The post target is set again here from the stored window, replacing any target set earlier
  // through setEventTarget.
  setEventTarget(GetWindowEventTarget(mWindow));
  PostEventToQueue(queue ? queue : GetMainEventQueue(), mEvent, priority);
  // Posting alone can leave the main run loop asleep; signalling the source makes it return and
  // dispatch the event.
  gEventHack.wakeHack();
}
