// Event targets, handlers and the dispatch order.
#include <algorithm>
#include <unordered_map>

#include "hitoolbox/model.h"

namespace hitb {
namespace {

// Handler references are numbers that are never reused, so that removing a
// handler whose target is gone is harmless.
struct HandlerTable {
  // Starts at 1 and only counts up, so no id is handed out twice and a reference of zero never
  // names a handler.
  uintptr_t next = 1;
  // Maps each id to the target it was installed on and its shared record, so RemoveEventHandler
  // can reach the target's list from the reference alone.
  std::unordered_map<uintptr_t, std::pair<EventTargetRef, std::shared_ptr<Handler>>> byId;
};

// One table for the whole process, built on first use.
HandlerTable& table() {
  static HandlerTable t;
  return t;
}

// The next target in the order control -> embedders -> window -> application.
EventTargetRef parentOf(EventTargetRef target) {
  // A control goes first to the control that embeds it, then to its window if it has one not
  // marked dead, and otherwise straight to the application.
  switch (target->kind) {
    case TargetKind::Control: {
      auto* control = static_cast<ControlRef>(target->owner);
      if (control->parent) return &control->parent->target;
      if (control->window && !control->window->dead) return &control->window->target;
      return applicationTarget();
    }
    case TargetKind::Window: return applicationTarget();
    case TargetKind::Application: return nullptr;
  }
  // A kind outside the switch ends the walk.
  return nullptr;
}

}  // namespace

// Matches when any listed pair equals both class and kind, so a handler installed with no types
// never runs.
bool Handler::wants(UInt32 eventClass, UInt32 kind) const {
  for (const auto& t : types)
    if (t.eventClass == eventClass && t.eventKind == kind) return true;
  return false;
}

void dropHandlers(EventTargetRef target) {
  // Marking the record lets a dispatch that already copied the list skip it, and erasing the id
  // makes a later RemoveEventHandler on it return paramErr.
  for (auto& handler : target->handlers) {
    handler->removed = true;
    table().byId.erase(handler->id);
  }
  target->handlers.clear();
}

}  // namespace hitb

using hitb::live;

extern "C" {

// The UPP is the procedure pointer itself, so disposing it has nothing to free.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetApplicationEventTarget(void) { return hitb::applicationTarget(); }

EventTargetRef GetControlEventTarget(ControlRef control) { return live(control) ? &control->target : nullptr; }

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  // A null type list is accepted only when numTypes is zero.
  if (!live(target) || !handler || (numTypes && !list)) return paramErr;
  auto record = std::make_shared<hitb::Handler>();
  record->proc = handler;
  record->types.assign(list, list + numTypes);
  record->userData = userData;
  record->id = hitb::table().next++;
  target->handlers.push_back(record);
  hitb::table().byId.emplace(record->id, std::make_pair(target, record));
  // The reference handed out is the id cast to a pointer, not the record's address.
  if (outRef) *outRef = reinterpret_cast<EventHandlerRef>(record->id);
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  auto& byId = hitb::table().byId;
  auto found = byId.find(reinterpret_cast<uintptr_t>(handler));
  if (found == byId.end()) return paramErr;
  // Copies the target and the shared record before the map entry is erased, so the record stays
  // alive for the steps below.
  auto [target, record] = found->second;
  byId.erase(found);
  record->removed = true;
  auto& list = target->handlers;
  list.erase(std::remove(list.begin(), list.end(), record), list.end());
  return noErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !live(target)) return paramErr;
  hitb::Busy busy;
  // Held for the whole walk so that a handler releasing the event cannot free it mid-dispatch;
  // balanced by the release below.
  RetainEvent(event);
  OSStatus result = eventNotHandledErr;
  // Climbs from the target through parentOf only while every handler so far returned
  // eventNotHandledErr; a control handler returning noErr ends the walk with noErr.
  for (EventTargetRef t = target; t && result == eventNotHandledErr; t = hitb::parentOf(t)) {
    // The handlers as they stand now; one removed meanwhile is skipped, and
    // the walk ends when the target itself goes.
    const auto handlers = t->handlers;
    // Newest first: install appends, so the walk runs from the list's end.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
      const auto& h = *it;
      if (h->removed || !h->wants(event->eventClass, event->kind)) continue;
      result = h->proc(reinterpret_cast<EventHandlerCallRef>(h->id), event, h->userData);
      if (result != eventNotHandledErr || !live(t)) break;
    }
    if (!live(t)) break;
  }
  ReleaseEvent(event);
  return result;
}

}  // extern "C"
