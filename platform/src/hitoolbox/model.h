// The objects behind WindowRef, ControlRef, MenuRef, EventTargetRef and
// EventRef, and the registry that owns windows and controls.
//
// Lifetime: windows and controls are owned by the registry. Disposing of one
// unlinks it at once and marks it dead; its memory goes when no dispatch or
// drawing is under way (Busy), so that a handler may dispose of the window
// or control it was called for. Calls given a reference the registry does
// not hold (never made, or already disposed of) fail or do nothing.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hitoolbox.h"
#include "quickdraw/port.h"

namespace hitb {

struct Handler {
  EventHandlerUPP proc = nullptr;
  std::vector<EventTypeSpec> types;
  void* userData = nullptr;
  uintptr_t id = 0;
  bool removed = false;
  bool wants(UInt32 eventClass, UInt32 kind) const;
};

enum class TargetKind { Application, Window, Control };

struct Column {
  DataBrowserListViewColumnDesc desc;
  UInt16 width;
};

struct Browser {
  std::vector<Column> columns;
  std::vector<DataBrowserItemID> items;
  std::vector<DataBrowserItemID> selected;
  DataBrowserCallbacks callbacks{};
  DataBrowserCustomCallbacks custom{};
  UInt16 rowHeight = 18;
  UInt16 headerHeight = 17;
  UInt32 scrollTop = 0;
  UInt32 scrollLeft = 0;
  bool horizontalBar = true;
  bool verticalBar = true;
  DataBrowserSelectionFlags selectionFlags = 0;
  DataBrowserSortOrder sortOrder = kDataBrowserOrderIncreasing;
  bool plainBackground = false;
  bool drawing = false;    // its rows are being drawn
  bool drawAgain = false;  // a callback asked for the list while they were
};

}  // namespace hitb

struct OpaqueEventTargetRef {
  OpaqueEventTargetRef(hitb::TargetKind k, void* o) : kind(k), owner(o) {}
  hitb::TargetKind kind;
  void* owner;  // the window or control; null for the application
  std::vector<std::shared_ptr<hitb::Handler>> handlers;
};

struct OpaqueEventRef {
  struct Param {
    EventParamType type;
    std::vector<uint8_t> data;
  };
  OpaqueEventRef(UInt32 c, UInt32 k, EventTime t, EventAttributes a) : eventClass(c), kind(k), time(t), attributes(a) {}
  ~OpaqueEventRef();

  std::atomic<int> refs{1};
  const UInt32 eventClass;
  const UInt32 kind;
  const EventTime time;
  const EventAttributes attributes;
  // Written by the thread that builds the event, before it is posted.
  std::map<EventParamName, Param> params;
};

struct OpaqueMenuRef {
  struct Item {
    std::u16string text;
    MenuCommand command = 0;
  };
  MenuID id = 0;
  std::vector<Item> items;
  ControlRef owner = nullptr;  // the pop-up button that owns it
};

struct OpaqueControlRef {
  OpaqueControlRef(WindowRef w, OSType k, const Rect& r) : kind(k), bounds(r), window(w), target(hitb::TargetKind::Control, this) {}
  ~OpaqueControlRef();

  OSType kind;
  ControlID id{0, 0};
  UInt32 command = 0;
  Rect bounds;
  std::u16string title;
  std::u16string text;  // static text and edit fields (the clear text)
  bool password = false;
  int selStart = 0, selEnd = 0;  // edit fields, UTF-16 units
  int textScroll = 0;            // edit fields: pixels of text scrolled out on the left
  SInt32 value = 0, minimum = 0, maximum = 0;
  bool visible = true, enabled = true, active = true;
  ControlPartCode hilite = 0;
  ControlFontStyleRec fontStyle{};
  SRefCon reference = nullptr;
  Handle dataHandle = nullptr;
  bool embedder = false;
  bool autoToggle = true;  // check boxes
  ControlUserPaneDrawUPP drawProc = nullptr;
  SInt32 iconID = 0;       // icon controls: the icon's resource id,
  std::string iconFile;    // its image (a path; empty: none)
  std::string iconName;    // and that image's name in the Resources folder
  MenuRef menu = nullptr;  // pop-up buttons: owned
  std::unique_ptr<hitb::Browser> browser;
  std::map<std::pair<OSType, OSType>, std::vector<uint8_t>> properties;  // by creator and tag

  WindowRef window;
  ControlRef parent = nullptr;
  std::vector<ControlRef> children;
  OpaqueEventTargetRef target;
  bool dead = false;
};

struct OpaqueWindowPtr {
  OpaqueWindowPtr(WindowClass c, const Rect& b);

  std::string name;       // the interface file's window name
  std::string resources;  // the Resources folder of its interface file
  std::u16string title;
  WindowClass windowClass;
  Rect bounds;  // content, global
  bool visible = false;
  ControlRef root = nullptr;
  ControlRef focus = nullptr;
  WindowRef sheetParent = nullptr;
  Rect invalid{0, 0, 0, 0};  // waiting to be repainted
  OpaqueEventTargetRef target;
  std::unique_ptr<OpaqueGrafPtr> port;
  bool dead = false;
};

namespace hitb {

bool live(WindowRef window);
bool live(ControlRef control);
// Whether the target's owner still lives (always for the application).
bool live(EventTargetRef target);
EventTargetRef applicationTarget();

std::vector<WindowRef> windows();
WindowRef newWindow(WindowClass windowClass, const Rect& bounds);
void disposeWindow(WindowRef window);
// A new control embedded in `parent`, or in the window's root (made when
// missing) when parent is null. Null when memory runs out.
ControlRef newControl(WindowRef window, OSType kind, const Rect& bounds, ControlRef parent = nullptr);
ControlRef rootOf(WindowRef window, bool create);
void disposeControl(ControlRef control);
// Forgets the handlers of a target (its owner goes).
void dropHandlers(EventTargetRef target);

// Held while dispatching or drawing: disposed objects are freed when the
// outermost guard ends.
class Busy {
 public:
  Busy();
  ~Busy();
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// Effective state: the control's and its embedders'.
bool effectivelyVisible(ControlRef control);
bool effectivelyEnabled(ControlRef control);
bool effectivelyActive(ControlRef control);
bool usable(ControlRef control);  // visible, enabled and active

// Calls f for the control and everything embedded in it, in tree order.
template <class F>
void walk(ControlRef control, F&& f) {
  if (!control) return;
  f(control);
  for (ControlRef child : std::vector<ControlRef>(control->children)) walk(child, f);
}

}  // namespace hitb
