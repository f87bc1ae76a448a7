/*
 * Keeps one process-wide queue of scripted responders, each keyed by a string that is matched
 * against a window's name or its UTF-8 title. The headless functions fill and inspect the queue,
 * and answer drains it one entry at a time. The modal idle timeout lives in the same object and
 * starts at five seconds.
 */
#include "hitoolbox/responders.h"

#include <deque>
#include <utility>

#include "platform/testing.h"
#include "quickdraw/text.h"

namespace hitb {
namespace {

struct Responders {
  std::deque<std::pair<std::string, headless::Responder>> list;
  double idleTimeout = 5.0;
};

Responders& responders() {
  static Responders r;
  return r;
}

bool matches(WindowRef window, const std::string& key) {
  return window->name == key || qd::toUTF8(window->title) == key;
}

}  // namespace

bool answer(WindowRef window) {
  if (!live(window)) return false;
  auto& list = responders().list;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!matches(window, it->first)) continue;
    // The responder is moved out and erased before it is called, so it runs once and can add or
    // clear responders without breaking the loop's iterator.
    headless::Responder responder = std::move(it->second);
    list.erase(it);
    responder(window);
    return true;
  }
  return false;
}

bool answerShownSheet() {
  // Windows are tried in the order windows() gives. Only visible windows that still have a sheet
  // parent are offered, and the first one answered ends the search.
  for (WindowRef window : windows())
    if (window->visible && window->sheetParent && answer(window)) return true;
  return false;
}

double modalIdleTimeout() { return responders().idleTimeout; }

}  // namespace hitb

namespace headless {

void AddResponder(const std::string& window, Responder responder) {
  hitb::responders().list.emplace_back(window, std::move(responder));
}
void ClearResponders() { hitb::responders().list.clear(); }
size_t PendingResponders() { return hitb::responders().list.size(); }
void SetModalIdleTimeout(double seconds) { hitb::responders().idleTimeout = seconds; }

}  // namespace headless
