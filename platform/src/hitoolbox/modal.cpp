// Application-modal loops, answered headless by scripted responders.
#include <chrono>
#include <cstdio>
#include <vector>

#include "hitoolbox/queue.h"
#include "hitoolbox/responders.h"
#include "quickdraw/text.h"

namespace {

// Lives on RunAppModalLoopForWindow's stack. QuitAppModalLoopForWindow reaches it through the
// pointer kept in loops() and sets quit.
struct ModalLoop {
  WindowRef window;
  bool quit = false;
};

// The running loops, innermost last.
std::vector<ModalLoop*>& loops() {
  static std::vector<ModalLoop*> stack;
  return stack;
}

}  // namespace

extern "C" {

OSStatus RunAppModalLoopForWindow(WindowRef window) {
  if (!hitb::live(window)) return errInvalidWindowRef;
  ModalLoop loop{window};
  loops().push_back(&loop);
  OSStatus status = noErr;
  using Clock = std::chrono::steady_clock;
  auto idleSince = Clock::now();
  for (;;) {
    // Queued events are dispatched before the checks, so a quit requested by a handler in this
    // round ends the loop before anything else is tried.
    hitb::dispatchPending();
    if (loop.quit) break;
    if (!hitb::live(window)) {
      status = errInvalidWindowRef;
      break;
    }
    if (!hitb::queueEmpty()) continue;
    // Responders are asked only once the queue is empty. An answer restarts the idle clock.
    if (hitb::answer(window) || hitb::answerShownSheet()) {
      idleSince = Clock::now();
      continue;
    }
    const double idle = std::chrono::duration<double>(Clock::now() - idleSince).count();
    // The loop gives up once modalIdleTimeout seconds pass with nothing queued and no responder
    // answering.
    if (idle >= hitb::modalIdleTimeout()) {
      std::fprintf(stderr, "headless: no responder for the modal window \"%s\"; giving up\n",
                   window->name.empty() ? qd::toUTF8(window->title).c_str() : window->name.c_str());
      status = eventLoopTimedOutErr;
      break;
    }
    // It waits only for the rest of the timeout. A post that arrives restarts the clock.
    hitb::waitForWork(hitb::modalIdleTimeout() - idle);
    if (!hitb::queueEmpty()) idleSince = Clock::now();
  }
  loops().pop_back();
  return status;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  auto& stack = loops();
  // The search runs innermost first, so when loops for the same window are nested, the innermost
  // one quits. It returns paramErr when no running loop has that window.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->window == window) {
      (*it)->quit = true;
      return noErr;
    }
  return paramErr;
}

}  // extern "C"
