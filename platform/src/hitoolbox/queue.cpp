// The main event queue: thread-safe, ordered by priority then posting
// order, woken through a run-loop source so that the dialog thread's run
// loop returns when anything is posted.
#include "hitoolbox/queue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#include "hitoolbox/responders.h"

struct OpaqueEventQueueRef {};

namespace hitb {
namespace {

class MainQueue {
 public:
  static constexpr size_t kLogLimit = 65536;

  MainQueue() {
    CFRunLoopSourceContext context{};
    context.perform = [](void*) {};
    source_ = CFRunLoopSourceCreate(nullptr, 0, &context);
  }
  ~MainQueue() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& level : levels_)
      for (EventRef event : level) ReleaseEvent(event);
    for (EventRef event : log_) ReleaseEvent(event);
  }

  OSStatus post(EventRef event, EventPriority priority) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& level : levels_)
        if (std::find(level.begin(), level.end(), event) != level.end()) return eventAlreadyPostedErr;
      levels_[std::clamp<int>(priority, 0, 2)].push_back(RetainEvent(event));
      if (log_.size() >= kLogLimit) {
        // A long run keeps the newer half.
        for (size_t i = 0; i < kLogLimit / 2; ++i) ReleaseEvent(log_[i]);
        log_.erase(log_.begin(), log_.begin() + long(kLogLimit / 2));
      }
      log_.push_back(RetainEvent(event));
    }
    CFRunLoopSourceSignal(source_);
    return noErr;
  }

  // The next event to dispatch (the caller releases it), or null.
  EventRef take() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int p = 2; p >= 0; --p) {
      if (!levels_[p].empty()) {
        EventRef event = levels_[p].front();
        levels_[p].pop_front();
        return event;
      }
    }
    return nullptr;
  }

  bool empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::all_of(levels_.begin(), levels_.end(), [](auto& l) { return l.empty(); });
  }

  std::vector<EventRef> log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

  void clearLog() {
    std::vector<EventRef> old;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      old.swap(log_);
    }
    for (EventRef event : old) ReleaseEvent(event);
  }

  // The source lives as long as the process, in every run loop that pumps.
  CFRunLoopSourceRef source() const { return source_; }

 private:
  std::mutex mutex_;
  std::array<std::deque<EventRef>, 3> levels_;  // guarded by mutex_
  std::vector<EventRef> log_;                   // guarded by mutex_
  CFRunLoopSourceRef source_;
};

MainQueue& mainQueue() {
  static MainQueue queue;
  return queue;
}

OpaqueEventQueueRef gMainQueueRef;

// The post target of an event that still lives, else the application (or
// null when the target named is gone).
EventTargetRef targetOf(EventRef event) {
  EventTargetRef target = nullptr;
  if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr, &target) !=
      noErr)
    return applicationTarget();
  return live(target) ? target : nullptr;
}

}  // namespace

void dispatchPending() {
  while (EventRef event = mainQueue().take()) {
    if (EventTargetRef target = targetOf(event)) SendEventToEventTarget(event, target);
    ReleaseEvent(event);
  }
  repaintAll();
}

bool queueEmpty() { return mainQueue().empty(); }

void waitForWork(double seconds) {
  CFRunLoopAddSource(CFRunLoopGetCurrent(), mainQueue().source(), kCFRunLoopCommonModes);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, std::max(seconds, 0.0), true);
}

void pumpOnce() {
  dispatchPending();
  while (queueEmpty() && answerShownSheet()) dispatchPending();
}

std::vector<EventRef> postedEvents() { return mainQueue().log(); }
void clearPostedEvents() { mainQueue().clearLog(); }

}  // namespace hitb

extern "C" {

EventQueueRef GetMainEventQueue(void) { return &hitb::gMainQueueRef; }
EventQueueRef GetCurrentEventQueue(void) { return &hitb::gMainQueueRef; }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (!queue || !event) return paramErr;
  return hitb::mainQueue().post(event, priority);
}

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout < 0;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(forever ? 0.0 : timeout));
  for (;;) {
    hitb::pumpOnce();
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (!forever && left <= 0) return eventLoopTimedOutErr;
    hitb::waitForWork(forever ? 3600.0 : left);
  }
}

}  // extern "C"
