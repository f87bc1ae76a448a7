// Ownership and lifetime of windows and controls.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "hitoolbox/model.h"

namespace hitb {
namespace {

// Windows are kept in creation order. Controls are keyed by their own pointer, so checking whether
// a control lives is a single lookup.
struct Registry {
  std::vector<std::unique_ptr<OpaqueWindowPtr>> windows;
  std::unordered_map<ControlRef, std::unique_ptr<OpaqueControlRef>> controls;
  // The targets of live windows and controls, looked up without touching
  // them: a queued event may name a target that is gone.
  std::unordered_set<EventTargetRef> targets;
  // Disposed objects waiting until nothing is dispatching or drawing.
  std::vector<std::unique_ptr<OpaqueWindowPtr>> deadWindows;
  std::vector<std::unique_ptr<OpaqueControlRef>> deadControls;
  int busy = 0;

  void collect() {
    // Controls go before windows: a dead control may still name its window.
    deadControls.clear();
    deadWindows.clear();
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Busy::Busy() { ++registry().busy; }
Busy::~Busy() {
  // Guards nest. Only the outermost one frees the disposed objects, and the dispose functions hold
  // their own guard, so outside any dispatch their objects are freed as they return.
  if (--registry().busy == 0) registry().collect();
}

bool live(WindowRef window) {
  if (!window) return false;
  // A linear scan over the live windows.
  for (auto& w : registry().windows)
    if (w.get() == window) return true;
  return false;
}

bool live(ControlRef control) { return control && registry().controls.count(control) != 0; }

bool live(EventTargetRef target) {
  // The application target always counts as live.
  return target && (target == applicationTarget() || registry().targets.count(target) != 0);
}

EventTargetRef applicationTarget() {
  static OpaqueEventTargetRef app(TargetKind::Application, nullptr);
  return &app;
}

std::vector<WindowRef> windows() {
  std::vector<WindowRef> result;
  for (auto& w : registry().windows) result.push_back(w.get());
  return result;
}

WindowRef newWindow(WindowClass windowClass, const Rect& bounds) {
  auto window = std::unique_ptr<OpaqueWindowPtr>(new (std::nothrow) OpaqueWindowPtr(windowClass, bounds));
  if (!window) return nullptr;
  WindowRef ref = window.get();
  // The target is registered so that a queued event naming it can be checked without touching the
  // window.
  registry().targets.insert(&ref->target);
  registry().windows.push_back(std::move(window));
  return ref;
}

void disposeWindow(WindowRef window) {
  auto& r = registry();
  auto found = std::find_if(r.windows.begin(), r.windows.end(), [&](auto& w) { return w.get() == window; });
  // A window the registry does not hold is ignored.
  if (found == r.windows.end()) return;
  Busy busy;
  // The control tree goes first, while the window is still linked.
  if (window->root) disposeControl(window->root);
  dropHandlers(&window->target);
  for (auto& other : r.windows)
    if (other->sheetParent == window) other->sheetParent = nullptr;
  window->dead = true;
  r.targets.erase(&window->target);
  r.deadWindows.push_back(std::move(*found));
  r.windows.erase(found);
}

ControlRef rootOf(WindowRef window, bool create) {
  if (!live(window)) return nullptr;
  if (!window->root && create) {
    Rect bounds{0, 0, SInt16(window->bounds.bottom - window->bounds.top),
                SInt16(window->bounds.right - window->bounds.left)};
    // The root is the window's content size at origin 0,0. Bounds of 100, 50, 400, 450 give a root
    // of 0, 0, 300, 400.
    auto root = std::unique_ptr<OpaqueControlRef>(new (std::nothrow) OpaqueControlRef(window, kControlKindRoot, bounds));
    if (!root) return nullptr;
    root->embedder = true;
    window->root = root.get();
    registry().targets.insert(&root->target);
    registry().controls.emplace(root.get(), std::move(root));
  }
  return window->root;
}

ControlRef newControl(WindowRef window, OSType kind, const Rect& bounds, ControlRef parent) {
  // A null parent means the root, which is made on demand.
  if (!parent) parent = rootOf(window, true);
  if (!parent) return nullptr;
  auto control = std::unique_ptr<OpaqueControlRef>(new (std::nothrow) OpaqueControlRef(window, kind, bounds));
  if (!control) return nullptr;
  ControlRef ref = control.get();
  registry().targets.insert(&ref->target);
  registry().controls.emplace(ref, std::move(control));
  ref->parent = parent;
  parent->children.push_back(ref);
  return ref;
}

void disposeControl(ControlRef control) {
  if (!live(control)) return;
  Busy busy;
  auto& r = registry();
  if (control->parent) {
    auto& siblings = control->parent->children;
    // The control is unlinked from its parent before the walk, so the tree no longer reaches it.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
  }
  // Disposing of the root clears window->root, so a later rootOf with create makes a new one.
  if (control->window && control->window->root == control) control->window->root = nullptr;
  walk(control, [&](ControlRef c) {
    // Focus is cleared for each control in the subtree, not only the one disposed of.
    if (c->window && c->window->focus == c) c->window->focus = nullptr;
    dropHandlers(&c->target);
    c->dead = true;
    r.targets.erase(&c->target);
    auto found = r.controls.find(c);
    // Ownership moves to deadControls, and the memory is freed when the outermost Busy ends.
    r.deadControls.push_back(std::move(found->second));
    r.controls.erase(found);
  });
}

bool effectivelyVisible(ControlRef c) {
  for (; c; c = c->parent)
    if (!c->visible) return false;
  return true;
}

bool effectivelyEnabled(ControlRef c) {
  for (; c; c = c->parent)
    if (!c->enabled || c->hilite == kControlInactivePart) return false;
  return true;
}

bool effectivelyActive(ControlRef c) {
  for (; c; c = c->parent)
    if (!c->active) return false;
  return true;
}

bool usable(ControlRef c) { return live(c) && effectivelyVisible(c) && effectivelyEnabled(c) && effectivelyActive(c); }

}  // namespace hitb

// A pop-up's menu goes with its control, which is why DisposeMenu skips owned menus.
OpaqueControlRef::~OpaqueControlRef() { delete menu; }

OpaqueWindowPtr::OpaqueWindowPtr(WindowClass c, const Rect& b)
    : windowClass(c), bounds(b), target(hitb::TargetKind::Window, this) {
  // The port has the content's width and height.
  port = std::make_unique<OpaqueGrafPtr>(this, b.right - b.left, b.bottom - b.top);
}
