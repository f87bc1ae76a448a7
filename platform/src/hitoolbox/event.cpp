// Event objects and their parameters.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "hitoolbox/model.h"

// A typeEventRef parameter stores an event pointer retained when it was set, so destroying the
// event releases each such nested event.
OpaqueEventRef::~OpaqueEventRef() {
  for (auto& [name, param] : params)
    if (param.type == typeEventRef && param.data.size() == sizeof(EventRef)) {
      EventRef nested;
      std::memcpy(&nested, param.data.data(), sizeof nested);
      ReleaseEvent(nested);
    }
}

extern "C" {

EventTime GetCurrentEventTime(void) {
  using namespace std::chrono;
  // Seconds as a double from the steady clock, which only moves forward, not the wall clock.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = new (std::nothrow) OpaqueEventRef(eventClass, kind, when == 0 ? GetCurrentEventTime() : when, flags);
  return *outEvent ? noErr : memFullErr;
}

EventRef RetainEvent(EventRef event) {
  if (event) event->refs.fetch_add(1, std::memory_order_relaxed);
  return event;
}

void ReleaseEvent(EventRef event) {
  // The caller that takes the count from 1 to 0 deletes the event; acq_rel makes earlier writes by
  // other holders visible before the delete.
  if (event && event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->time : 0; }
EventAttributes GetEventAttributes(EventRef event) { return event ? event->attributes : 0; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size, const void* data) {
  if (!event || (size && !data)) return paramErr;
  // A nested event must be exactly pointer-sized, which the destructor and the release below rely
  // on.
  if (type == typeEventRef && size != sizeof(EventRef)) return paramErr;
  if (type == typeEventRef) {
    EventRef nested;
    std::memcpy(&nested, data, sizeof nested);
    // The new event is retained before the old one is released, so setting the same event again
    // under the same name never drops its count to zero in between.
    RetainEvent(nested);
  }
  auto old = event->params.find(name);
  if (old != event->params.end() && old->second.type == typeEventRef && old->second.data.size() == sizeof(EventRef)) {
    EventRef nested;
    std::memcpy(&nested, old->second.data.data(), sizeof nested);
    ReleaseEvent(nested);
  }
  auto bytes = static_cast<const uint8_t*>(data);
  event->params[name] = OpaqueEventRef::Param{type, std::vector<uint8_t>(bytes, bytes + size)};
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize, void* outData) {
  if (!event) return paramErr;
  auto found = event->params.find(name);
  if (found == event->params.end()) return eventParameterNotFoundErr;
  const auto& param = found->second;
  if (desiredType != typeWildCard && desiredType != param.type) return errAECoercionFail;
  if (outActualType) *outActualType = param.type;
  if (outActualSize) *outActualSize = UInt32(param.data.size());
  // Copies at most bufferSize bytes, while outActualSize still reports the full size, so a short
  // buffer is silently truncated; there is no coercion, and only typeWildCard or an exact type
  // match succeeds.
  if (outData && bufferSize) std::memcpy(outData, param.data.data(), std::min<size_t>(bufferSize, param.data.size()));
  return noErr;
}

}  // extern "C"
