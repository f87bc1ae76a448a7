// The headless driver: clicks, keys, paste and the event pump.
#include <algorithm>
#include <chrono>

#include "hitoolbox/browser_internal.h"
#include "hitoolbox/input.h"
#include "hitoolbox/queue.h"
#include "platform/testing.h"
#include "quickdraw/text.h"

using hitb::live;

namespace {

// An event made for one dispatch and released after it.
class Event {
 public:
  // The event is marked as a user event, and the destructor releases it. Copying is deleted so
  // that each event is released exactly once.
  Event(UInt32 eventClass, UInt32 kind) { CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeUserEvent, &ref_); }
  ~Event() { ReleaseEvent(ref_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  template <class T>
  Event& set(EventParamName name, EventParamType type, const T& value) {
    // The parameter's size is sizeof(T), so T must match the parameter type exactly; a ControlRef,
    // for example, sends the pointer itself.
    SetEventParameter(ref_, name, type, sizeof(T), &value);
    return *this;
  }
  Event& setUnits(EventParamName name, const std::u16string& units) {
    // The size is in bytes, two per UTF-16 unit, with no terminator: a surrogate pair gives 4
    // bytes.
    SetEventParameter(ref_, name, typeUnicodeText, UInt32(units.size() * sizeof(char16_t)), units.data());
    return *this;
  }
  OSStatus send(EventTargetRef target) { return SendEventToEventTarget(ref_, target); }
  EventRef get() const { return ref_; }

 private:
  EventRef ref_ = nullptr;
};

// The midpoint uses integer division, vertical coordinate first. A Rect with top 10, left 20,
// bottom 31 and right 41 gives v 20, h 30.
Point centre(const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; }

// Callers read eventNotHandledErr as meaning that no handler took the click, so the default
// behaviour goes on.
OSStatus sendClick(ControlRef c, Point at, UInt32 modifiers) {
  return Event(kEventClassControl, kEventControlClick)
      .set(kEventParamDirectObject, typeControlRef, c)
      .set(kEventParamMouseLocation, typeQDPoint, at)
      .set(kEventParamKeyModifiers, typeUInt32, modifiers)
      .send(&c->target);
}

// The control a click on `c` is reported to: a radio group takes the clicks
// on its buttons.
ControlRef clickedControl(ControlRef c) {
  // Only a radio button whose direct parent is a radio group is redirected; no higher ancestor is
  // searched.
  const bool grouped = c->kind == kControlKindRadioButton && c->parent && c->parent->kind == kControlKindRadioGroup;
  return grouped ? c->parent : c;
}

// The whole click order of platform/hitoolbox/events.h, for a visible
// control; one that is disabled or inactive hears of the click but does not
// track it.
int click(ControlRef c, UInt32 modifiers, MenuItemIndex item) {
  hitb::Busy busy;
  ControlRef target = clickedControl(c);
  // Any other result means a handler took the click, so tracking is skipped and 0 is returned. The
  // liveness checks stop the later steps if a handler did away with the control or its group.
  if (sendClick(target, centre(c->bounds), modifiers) != eventNotHandledErr || !live(c) || !live(target)) return 0;
  const ControlPartCode part = hitb::track(c, item);
  // An untracked click returns kControlNoPart and sends no hit.
  if (part == kControlNoPart || !live(c) || !live(target)) return part;
  const OSStatus hit = Event(kEventClassControl, kEventControlHit)
                           .set(kEventParamDirectObject, typeControlRef, target)
                           .set(kEventParamControlPart, typeControlPartCode, part)
                           .set(kEventParamKeyModifiers, typeUInt32, modifiers)
                           .send(&target->target);
  if (hit != eventNotHandledErr || !live(target)) return part;
  // A chosen menu item's nonzero command ID overrides the control's own command, so an item
  // without an ID falls back to the control's command.
  UInt32 command = target->command;
  if (item && target->menu) {
    MenuCommand itemCommand = 0;
    GetMenuItemCommandID(target->menu, item, &itemCommand);
    if (itemCommand) command = itemCommand;
  }
  // With no command at all, nothing is processed, but the tracked part is still returned.
  if (!command) return part;
  // The menu and item are filled in only when the click chose a menu item.
  HICommand record{kHICommandFromControl, command, {item ? target->menu : nullptr, item}};
  Event(kEventClassCommand, kEventCommandProcess)
      .set(kEventParamDirectObject, typeHICommand, record)
      .send(&target->target);
  return part;
}

// A control the mouse can reach: live and shown.
bool underTheMouse(ControlRef c) { return live(c) && hitb::effectivelyVisible(c); }

// Keys and Paste go to the focused control if there is one, otherwise to the window.
EventTargetRef keyTarget(WindowRef window) {
  return window->focus ? &window->focus->target : &window->target;
}

// One key: its UTF-16 text (one character).
void key(WindowRef window, const std::u16string& text, UInt32 modifiers) {
  // Empty text or a dead window sends nothing.
  if (!live(window) || text.empty()) return;
  hitb::Busy busy;
  Event raw(kEventClassKeyboard, kEventRawKeyDown);
  raw.set(kEventParamKeyModifiers, typeUInt32, modifiers);
  // The Mac char code is set only for ASCII first units: 'a' is sent as 'a', and 0xE9 becomes 0.
  raw.set(kEventParamKeyMacCharCodes, typeChar, char(text[0] < 0x80 ? text[0] : 0));
  // The raw key event travels inside the text event, and raw stays alive until the send returns.
  const OSStatus status = Event(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent)
                              .setUnits(kEventParamTextInputSendText, text)
                              .set(kEventParamTextInputSendKeyboardEvent, typeEventRef, raw.get())
                              .send(keyTarget(window));
  if (status != eventNotHandledErr || !live(window)) return;
  // Default handling: Tab without Command moves the focus, backwards with Shift, and any other key
  // edits an editable focused control.
  if (text[0] == u'\t' && !(modifiers & cmdKey)) {
    if (modifiers & shiftKey)
      ReverseKeyboardFocus(window);
    else
      AdvanceKeyboardFocus(window);
  } else if (hitb::editable(window->focus)) {
    hitb::editByKey(window->focus, text, modifiers);
  }
}

}  // namespace

namespace headless {

int Click(ControlRef control, UInt32 modifiers) {
  // -1 means the control is not live or not visible; otherwise the result is the tracked part, or
  // 0 when a handler took the click.
  if (!underTheMouse(control)) return -1;
  return click(control, modifiers, 0);
}

int ChooseMenuItem(ControlRef popup, MenuItemIndex item, UInt32 modifiers) {
  // Items count from 1, so a three-item menu accepts 1, 2 and 3 only.
  if (!underTheMouse(popup) || popup->kind != kControlKindPopupButton || !popup->menu || item < 1 ||
      item > popup->menu->items.size())
    return -1;
  return click(popup, modifiers, item);
}

int ClickDataBrowserCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                         UInt32 modifiers) {
  Point at;
  if (!underTheMouse(browser) || !hitb::cellCentre(browser, item, property, at)) return -1;
  hitb::Busy busy;
  // The browser is not tracked. After an unhandled click it must still be usable before the cell
  // is clicked, and the result is 0 either way.
  if (sendClick(browser, at, modifiers) != eventNotHandledErr || !hitb::usable(browser)) return 0;
  hitb::clickCell(browser, item, property);
  return 0;
}

int ClickDataBrowserScrollBar(ControlRef browser, ControlPartCode part, UInt32 modifiers) {
  Point at;
  if (!underTheMouse(browser) || !hitb::scrollBarPoint(browser, part, at)) return -1;
  hitb::Busy busy;
  if (sendClick(browser, at, modifiers) != eventNotHandledErr || !hitb::usable(browser)) return 0;
  hitb::clickScrollBar(browser, part);
  return part;
}

void PressKey(WindowRef window, UniChar character, UInt32 modifiers) {
  key(window, std::u16string(1, char16_t(character)), modifiers);
}

void TypeText(WindowRef window, const std::string& utf8, UInt32 modifiers) {
  const std::u16string units = qd::decodeBytes(utf8);
  for (size_t i = 0; i < units.size(); ++i) {
    // A high surrogate (D800-DBFF) is sent together with the unit after it as one key: U+1F600
    // decodes to D83D DE00 and goes as one two-unit key. A final lone high surrogate goes alone.
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
    key(window, units.substr(i, pair ? 2 : 1), modifiers);
    if (pair) ++i;
  }
}

void Paste(WindowRef window, const std::string& utf8) {
  if (!live(window)) return;
  hitb::Busy busy;
  HICommand record{0, kHICommandPaste, {nullptr, 0}};
  const OSStatus status = Event(kEventClassCommand, kEventCommandProcess)
                              .set(kEventParamDirectObject, typeHICommand, record)
                              .send(keyTarget(window));
  // Text is inserted only when no handler took the paste command, the window still exists, and the
  // focus is editable.
  if (status == eventNotHandledErr && live(window) && hitb::editable(window->focus))
    hitb::insertText(window->focus, qd::decodeBytes(utf8));
}

void PumpEvents(double seconds) {
  // A zero or negative time runs a single pump pass; otherwise the event loop runs for that many
  // seconds.
  if (seconds <= 0)
    hitb::pumpOnce();
  else
    RunCurrentEventLoop(seconds);
}

bool PumpUntil(const std::function<bool()>& condition, double seconds) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once on the steady clock from a fractional second count.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    hitb::pumpOnce();
    if (condition()) return true;
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    // When time is up, the condition is checked once more, so a change during the last wait still
    // counts.
    if (left <= 0) return condition();
    // Conditions may change without an event: look again now and then.
    hitb::waitForWork(std::min(left, 0.01));
  }
}

std::vector<EventRef> PostedEvents() {
  std::vector<EventRef> events = hitb::postedEvents();
  return events;
}

void ClearPostedEvents() { hitb::clearPostedEvents(); }

}  // namespace headless
