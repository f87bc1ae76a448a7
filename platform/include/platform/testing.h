// The headless driver: what tests and the host use to act as the user and
// to look at the user interface. Everything here runs on the dialog's thread
// (the thread that pumps the event queue), except the posted-event log and
// the beep counters, which may be read from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/hitoolbox.h"

namespace headless {

// ---- Acting as the user -------------------------------------------------

// Clicks the control through the full event order of
// platform/hitoolbox/events.h. Returns the part code tracked (0 when the
// click was handled by a handler, hit no part, or the control is disabled
// or inactive: such a control gets the control-click event only), or -1
// when the control cannot be clicked: unknown or not visible (then no event
// is sent).
int Click(ControlRef control, UInt32 modifiers = 0);
// Chooses item `item` (from 1) of a pop-up button: a click whose tracking
// makes `item` the value, and whose command record names the menu and item.
// -1 as for Click, or when the item does not exist.
int ChooseMenuItem(ControlRef popup, MenuItemIndex item, UInt32 modifiers = 0);
// Clicks the cell of a data browser (see platform/hitoolbox/databrowser.h);
// a disabled or inactive browser gets the control-click event only. -1 when
// the browser cannot be clicked or does not hold the item or column.
int ClickDataBrowserCell(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                         UInt32 modifiers = 0);
// Clicks the vertical scroll bar of a data browser: its track above
// (kControlPageUpPart) or below (kControlPageDownPart) the thumb, or the
// thumb (kControlIndicatorPart). The browser gets the control-click event
// at that point; when no handler takes it, a click on the track scrolls a
// page up or down. Returns the part, 0 when a handler took the click, or -1
// when the browser cannot be clicked or shows no such part (no scroll bar,
// every row in view, or the thumb already at that end).
int ClickDataBrowserScrollBar(ControlRef browser, ControlPartCode part, UInt32 modifiers = 0);

// Key input goes to the window's focused control (the window when none
// has the focus) as {'text', 2} with the character's UTF-16 text
// (kEventParamTextInputSendText) and the raw key event
// (kEventParamTextInputSendKeyboardEvent: {'keyb', 1} with the modifiers
// and the Mac character code). When no handler takes it, a focused edit
// field edits itself: printable text replaces the selection, backspace (8)
// deletes the selection or the character before the caret, delete (127)
// the one after it, left and right arrows (28, 29) move the caret, home (1)
// and end (4) put it at the start and the end, tab (9)
// moves the focus (backwards with shift); other control characters and any
// key with the command modifier change nothing.
void PressKey(WindowRef window, UniChar character, UInt32 modifiers = 0);
// Presses one key per character of the UTF-8 text (a character outside
// the basic plane is one key of two UTF-16 units).
void TypeText(WindowRef window, const std::string& utf8, UInt32 modifiers = 0);
// Sends the command 'past' to the focused control; when not handled, the
// focused edit field inserts the text in place of its selection.
void Paste(WindowRef window, const std::string& utf8);

// ---- Events -------------------------------------------------------------

// Dispatches what is queued, repaints, and lets responders answer shown
// sheets; with `seconds` > 0 keeps running the event loop that long.
void PumpEvents(double seconds = 0);
// Runs the event loop until the condition holds or the time has passed;
// returns the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, double seconds = 5);

// Every event posted to the main queue since the last clear, in posting
// order, from any thread. The log keeps a reference to each; the returned
// events are valid until the log is cleared. Past 65536 events the older
// half is dropped.
std::vector<EventRef> PostedEvents();
void ClearPostedEvents();

// ---- Modal loops and sheets ---------------------------------------------

// A responder acts for the user on a window that waits for them: it may
// read the window's controls, type into them and click its buttons. It is
// called once, on the dialog's thread, when a modal loop of a window whose
// interface-file name or title equals `window` is idle, or when such a
// window is shown as a sheet and the event loop is idle. Responders are
// taken in the order they were added.
using Responder = std::function<void(WindowRef)>;
void AddResponder(const std::string& window, Responder responder);
void ClearResponders();
size_t PendingResponders();
// How long an idle modal loop with no responder waits for events before
// it gives up (default 5 seconds).
void SetModalIdleTimeout(double seconds);

// ---- Looking at the interface -------------------------------------------

// Live windows, in creation order.
std::vector<WindowRef> Windows();
// The first live window with that interface-file name or title, else null.
WindowRef FindWindow(const std::string& nameOrTitle);
// The window's interface-file name ("" for others).
std::string WindowName(WindowRef window);
std::string WindowTitle(WindowRef window);

// The state of one control, in UTF-8.
struct ControlState {
  ControlRef control = nullptr;
  ControlKind kind{};
  ControlID id{};
  UInt32 command = 0;
  Rect bounds{};
  std::string title;
  std::string text;   // text data of static text and edit fields (clear text)
  bool password = false;
  SInt32 value = 0, minimum = 0, maximum = 0;
  bool visible = false, enabled = false, active = false;  // effective state
  ControlFontStyleRec fontStyle{};
  ControlRef parent = nullptr;
  int depth = 0;  // 0 for the root
  std::vector<std::string> menuItems;  // pop-up buttons
};
// Every control of the window in tree order.
std::vector<ControlState> Controls(WindowRef window);
ControlState StateOf(ControlRef control);
ControlRef FindControl(WindowRef window, OSType signature, SInt32 id);

// Beeps since the last reset, with their durations.
int BeepCount();
std::vector<int> BeepDurations();
void ResetBeeps();

// ---- Drawing -------------------------------------------------------------

enum class DisplayOp { EraseRect, FrameRect, PaintRect, Line, PaintPoly, Text, Control, Icon, Caret };
// One recorded drawing call. `rect` is the area drawn (for text: from the
// ascent above the baseline to the descent below, over its measured width,
// which its glyphs never pass; for a line: from its start to its end
// point); `points` the polygon; `text` the UTF-8 text and `lefts` where each
// of its characters was drawn (each one's advance ends where the next
// begins, the last one's at rect.right); `control` the control being drawn
// (Control). An icon drawn from its bundle's image (Icon) has the icon's
// resource id in `icon` and the image's file, relative to the bundle's
// Resources folder, in `text`. The caret of the focused edit field (Caret)
// is the bar `rect` in the text's colour.
struct DisplayItem {
  DisplayOp op;
  Rect rect;
  RGBColor color;
  std::vector<Point> points;
  std::string text;
  std::vector<SInt16> lefts;
  short font = 0, size = 0;
  Style face = 0;
  Point pen = {0, 0};  // the pen's size (h wide, v high) for frames and lines
  ControlRef control = nullptr;
  ControlID id{};
  SInt32 icon = 0;
};
// The window port's display list since the last clear.
const std::vector<DisplayItem>& DisplayList(WindowRef window);
void ClearDisplayList(WindowRef window);
// Repaints what is pending; with `all`, erases and draws every visible
// control again, as an update of the whole window does.
void Redraw(WindowRef window, bool all = false);
// Saves the window's image (after pending repaints) as a PNG file.
bool SaveWindowPNG(WindowRef window, const std::string& path);
// The colour of one pixel of the window's image (alpha ignored).
RGBColor PixelAt(WindowRef window, int h, int v);

}  // namespace headless
