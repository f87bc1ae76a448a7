// Run loops and version-0 sources. Each thread has its own run loop; a run
// loop waits on a condition variable and performs the sources that were
// signalled, outside its lock, in order of their order value.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "cf/string_object.h"
#include "platform/cf/runloop.h"

struct CFRunLoopObject;

// The context is copied; its info is replaced by what retain returns at creation and handed to
// release when the object is destroyed.
struct CFRunLoopSourceObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kRunLoopSource;
  CFRunLoopSourceObject(CFIndex o, const CFRunLoopSourceContext& c)
      : Object(kType), order(o), context(c) {
    if (context.retain) context.info = const_cast<void*>(context.retain(context.info));
  }
  ~CFRunLoopSourceObject() override {
    if (context.release) context.release(context.info);
  }
  // Distinct sources are equal only when this one has an equal callback, their orders and perform
  // functions match, and that callback reports their infos equal.
  bool equals(const Object& other) const override {
    auto& o = static_cast<const CFRunLoopSourceObject&>(other);
    return this == &o || (context.equal && order == o.order && context.perform == o.context.perform &&
                          context.equal(context.info, o.context.info));
  }

  const CFIndex order;
  CFRunLoopSourceContext context;
  // Guarded by gSourcesMutex.
  bool signalled = false;
  bool valid = true;
  // The loops that list this source in at least one mode; a signal wakes each of them.
  std::set<CFRunLoopObject*> loops;
};

namespace {

// Guards every source's signalled flag, valid flag and set of run loops.
// Always taken before a run loop's own mutex.
std::mutex gSourcesMutex;

bool isCommon(CFStringRef mode) { return CFEqual(mode, kCFRunLoopCommonModes); }

}  // namespace

struct CFRunLoopObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kRunLoop;
  CFRunLoopObject() : Object(kType) {}

  // Sources by mode name; the common modes are kept under their own name and
  // run in every mode. Guarded by gSourcesMutex.
  std::map<std::u16string, std::vector<CFRunLoopSourceObject*>> modes;

  std::mutex mutex;
  std::condition_variable wake;
  bool woken = false;    // guarded by mutex
  bool stopped = false;  // guarded by mutex
  bool waiting = false;  // guarded by mutex

  // The flag is set under the mutex before the notify, so a runner that has not yet started
  // waiting sees it in its predicate instead of missing the wake.
  void wakeUp() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      woken = true;
    }
    wake.notify_all();
  }
  // The sources of the mode (with the common ones), under gSourcesMutex.
  std::vector<CFRunLoopSourceObject*> sourcesFor(const std::u16string& mode) {
    // A source in both the mode and the common list appears once, mode entries first; modes[]
    // creates an empty list for a mode name seen for the first time.
    std::vector<CFRunLoopSourceObject*> result;
    for (const auto* list : {&modes[mode], &modes[cf::str::chars(kCFRunLoopCommonModes)]})
      for (auto* source : *list)
        if (std::find(result.begin(), result.end(), source) == result.end()) result.push_back(source);
    return result;
  }
};

namespace {

using cf::as;
using Clock = std::chrono::steady_clock;

// The run loops of threads live as long as their thread; the main one as long
// as the process.
CFRunLoopObject* mainLoop() {
  static CFRunLoopObject* loop = [] {
    auto* l = new CFRunLoopObject;
    l->makeImmortal();
    return l;
  }();
  return loop;
}

// At thread exit the loop is taken out of every source's set, its list entries are dropped (one
// reference each, so a source in several modes is released several times), and the loop is
// released.
struct ThreadLoop {
  CFRunLoopObject* loop = nullptr;
  ~ThreadLoop() {
    if (loop && loop != mainLoop()) {
      std::vector<CFRunLoopSourceObject*> held;
      {
        std::lock_guard<std::mutex> lock(gSourcesMutex);
        for (auto& [mode, sources] : loop->modes)
          for (auto* source : sources) {
            source->loops.erase(loop);
            held.push_back(source);
          }
        loop->modes.clear();
      }
      // Releases happen after gSourcesMutex is unlocked: a last release can run the source's
      // release callback, which could call back into these functions, and one thread cannot take a
      // std::mutex twice.
      for (auto* source : held) source->release();
      loop->release();
    }
  }
};

bool isMainThread() { return getpid() == gettid(); }

// Takes the signalled sources of the mode (clearing their flags), sorted by
// order. Returns false when the mode holds no source at all.
bool takeSignalled(CFRunLoopObject* loop, const std::u16string& mode,
                   std::vector<CFRunLoopSourceObject*>& ready) {
  std::lock_guard<std::mutex> lock(gSourcesMutex);
  std::vector<CFRunLoopSourceObject*> sources = loop->sourcesFor(mode);
  for (auto* source : sources) {
    if (source->signalled && source->valid) {
      source->signalled = false;
      // The reference keeps the source alive until its turn even if an earlier perform removes or
      // invalidates it.
      source->retain();
      ready.push_back(source);
    }
  }
  // Equal orders keep the order they were found in: orders 2, 0, 2 run as 0, then both 2s as
  // found.
  std::stable_sort(ready.begin(), ready.end(),
                   [](auto* a, auto* b) { return a->order < b->order; });
  // A mode whose sources are merely unsignalled still counts; only a mode with none ends the run
  // as finished.
  return !sources.empty();
}

}  // namespace

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFTypeID CFRunLoopGetTypeID(void) { return cf::kRunLoop; }
CFTypeID CFRunLoopSourceGetTypeID(void) { return cf::kRunLoopSource; }

CFRunLoopRef CFRunLoopGetMain(void) { return mainLoop(); }

CFRunLoopRef CFRunLoopGetCurrent(void) {
  thread_local ThreadLoop current;
  // Created on first call; the main thread gets the shared main loop, other threads a new one
  // released when the thread ends.
  if (!current.loop) current.loop = isMainThread() ? mainLoop() : new CFRunLoopObject;
  return current.loop;
}

CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled) {
  CFRunLoopObject* loop = CFRunLoopGetCurrent();
  const std::u16string modeName = cf::str::chars(mode);
  // Seconds are clamped to 0..1e9, so a negative time still performs one pass of signalled sources
  // before timing out.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::clamp(seconds, 0.0, 1.0e9)));
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(loop->mutex);
      // The stop request is consumed here: a Stop made while the loop is not running makes the
      // next run return at once.
      if (loop->stopped) {
        loop->stopped = false;
        return kCFRunLoopRunStopped;
      }
      // Cleared before the sources are taken, so a signal arriving after the take sets it again
      // and the wait below returns at once.
      loop->woken = false;
    }
    std::vector<CFRunLoopSourceObject*> ready;
    if (!takeSignalled(loop, modeName, ready)) return kCFRunLoopRunFinished;
    for (auto* source : ready) {
      // Read again before each perform because an earlier perform in the batch may have
      // invalidated this source.
      bool valid;
      {
        std::lock_guard<std::mutex> lock(gSourcesMutex);
        valid = source->valid;
      }
      // No lock is held during perform, so it may signal, add or remove sources, or stop the loop.
      if (valid && source->context.perform) source->context.perform(source->context.info);
      source->release();
    }
    if (!ready.empty() && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;
    std::unique_lock<std::mutex> lock(loop->mutex);
    if (loop->stopped) continue;
    if (Clock::now() >= deadline) return kCFRunLoopRunTimedOut;
    if (!ready.empty()) continue;  // a perform may have signalled more
    loop->waiting = true;
    // The predicate guards against spurious wakeups; after a timeout the loop goes round once
    // more, performs whatever was signalled, then returns timed out unless a handled source ends
    // it first.
    loop->wake.wait_until(lock, deadline, [loop] { return loop->woken || loop->stopped; });
    loop->waiting = false;
  }
}

void CFRunLoopRun(void) {
  for (;;) {
    // A timed-out run just starts another; only a stop or a mode with no sources ends this loop.
    CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e10, false);
    if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished) return;
  }
}

// Stop and WakeUp hold a reference while they signal: once the loop's thread
// sees the flag it may end and release its loop before notify_all returns.
void CFRunLoopStop(CFRunLoopRef rl) {
  auto* loop = as<CFRunLoopObject>(rl);
  if (!loop) return;
  loop->retain();
  {
    std::lock_guard<std::mutex> lock(loop->mutex);
    loop->stopped = true;
  }
  loop->wake.notify_all();
  loop->release();
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
  auto* loop = as<CFRunLoopObject>(rl);
  if (!loop) return;
  loop->retain();
  loop->wakeUp();
  loop->release();
}

Boolean CFRunLoopIsWaiting(CFRunLoopRef rl) {
  auto* loop = as<CFRunLoopObject>(rl);
  if (!loop) return false;
  std::lock_guard<std::mutex> lock(loop->mutex);
  return loop->waiting;
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order,
                                         CFRunLoopSourceContext* context) {
  // Only version-0 contexts are accepted; a null context or another version gives null.
  if (!context || context->version != 0) return nullptr;
  return cf::make<CFRunLoopSourceObject>(order, *context);
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  auto* loop = as<CFRunLoopObject>(rl);
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!loop || !src || !mode) return;
  bool signalled;
  {
    std::lock_guard<std::mutex> lock(gSourcesMutex);
    // An invalidated source is never added back, and adding it twice to one mode is ignored.
    if (!src->valid) return;
    auto& list = loop->modes[cf::str::chars(mode)];
    if (std::find(list.begin(), list.end(), src) != list.end()) return;
    // Each mode-list entry owns one reference, released on removal, invalidation or thread exit.
    src->retain();
    list.push_back(src);
    src->loops.insert(loop);
    signalled = src->signalled;
  }
  if (src->context.schedule) src->context.schedule(src->context.info, rl, mode);
  // A signal sent before the source was added is still pending, so the loop is woken to notice it.
  if (signalled) loop->wakeUp();
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  auto* loop = as<CFRunLoopObject>(rl);
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!loop || !src || !mode) return;
  {
    std::lock_guard<std::mutex> lock(gSourcesMutex);
    auto& list = loop->modes[cf::str::chars(mode)];
    auto found = std::find(list.begin(), list.end(), src);
    if (found == list.end()) return;
    list.erase(found);
    // The loop stays in the source's set while the source is still in another of its modes, so
    // signals keep waking it.
    bool elsewhere = false;
    for (auto& [name, sources] : loop->modes)
      elsewhere |= std::find(sources.begin(), sources.end(), src) != sources.end();
    if (!elsewhere) src->loops.erase(loop);
  }
  if (src->context.cancel) src->context.cancel(src->context.info, rl, mode);
  src->release();
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  auto* loop = as<CFRunLoopObject>(rl);
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!loop || !src || !mode) return false;
  std::lock_guard<std::mutex> lock(gSourcesMutex);
  // For the common-modes name only that list is searched; any other mode also counts sources added
  // under the common modes.
  auto sources = isCommon(mode) ? loop->modes[cf::str::chars(mode)]
                                : loop->sourcesFor(cf::str::chars(mode));
  return std::find(sources.begin(), sources.end(), src) != sources.end();
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!src) return;
  std::vector<CFRunLoopObject*> loops;
  {
    std::lock_guard<std::mutex> lock(gSourcesMutex);
    if (!src->valid) return;
    src->signalled = true;
    loops.assign(src->loops.begin(), src->loops.end());
    // Each loop is retained under the lock so a thread ending its loop cannot free it before
    // wakeUp runs.
    for (auto* loop : loops) loop->retain();
  }
  for (auto* loop : loops) {
    loop->wakeUp();
    loop->release();
  }
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!src) return;
  std::vector<std::pair<CFRunLoopObject*, std::u16string>> removed;
  {
    std::lock_guard<std::mutex> lock(gSourcesMutex);
    if (!src->valid) return;
    src->valid = false;
    src->signalled = false;
    for (auto* loop : src->loops)
      for (auto& [mode, sources] : loop->modes) {
        auto found = std::find(sources.begin(), sources.end(), src);
        if (found != sources.end()) {
          sources.erase(found);
          removed.emplace_back(loop, mode);
        }
      }
    src->loops.clear();
  }
  // Cancel gets each loop and mode the source was removed from, with the mode name rebuilt as a
  // string, then that entry's reference is released.
  for (auto& [loop, mode] : removed) {
    if (src->context.cancel) {
      cf::Holder<CFStringRef> name(cf::str::fromUnits(mode));
      src->context.cancel(src->context.info, loop, name.get());
    }
    src->release();
  }
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  auto* src = as<CFRunLoopSourceObject>(source);
  if (!src) return false;
  std::lock_guard<std::mutex> lock(gSourcesMutex);
  return src->valid;
}

CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source) {
  auto* src = as<CFRunLoopSourceObject>(source);
  return src ? src->order : 0;
}

void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext* context) {
  auto* src = as<CFRunLoopSourceObject>(source);
  if (src && context) *context = src->context;
}

}  // extern "C"
