// The data browser in list view (geometry and drawing: databrowser.h).
#include "platform/hitoolbox/databrowser.h"

#include <algorithm>
#include <cstring>

#include "cf/string_object.h"
#include "hitoolbox/browser_internal.h"
#include "hitoolbox/controls_internal.h"
#include "hitoolbox/draw.h"
#include "quickdraw/text.h"

// The record handed to the item-data callback. callData stamps property before each call, and the
// callback fills text, button or boolean through the SetDataBrowserItemData functions. Fields keep
// their defaults when the callback sets nothing or is absent.
struct OpaqueDataBrowserItemDataRef {
  DataBrowserPropertyID property = 0;
  std::u16string text;
  ThemeButtonValue button = kThemeButtonOff;
  Boolean boolean = false;
};

using hitb::live;

namespace hitb {
namespace {

// kFrame is the frame inset on each side, kScrollBar is the vertical bar's width, and kMinThumb is
// the shortest thumb when the track allows it.
constexpr int kFrame = 1;
constexpr int kScrollBar = 15;
constexpr long kMinThumb = 16;
const RGBColor kSelectedRow{0xC000, 0xD800, 0xFFFF};
const RGBColor kTrack{0xE8E8, 0xE8E8, 0xE8E8};
const RGBColor kThumb{0x9999, 0x9999, 0x9999};

// Null for a dead control or one without a browser, so every browser call on such a control fails
// with paramErr or does nothing.
Browser* browserOf(ControlRef c) { return live(c) ? c->browser.get() : nullptr; }

// The row area: bounds inset by the frame, less the header at the top and the bar at the right.
// Size is clamped to non-negative. For example, bounds {0,0,100,200} with header 20 and a vertical
// bar give {21,1,99,184}.
Rect content(ControlRef c, const Browser& b) {
  Rect r = c->bounds;
  InsetRect(&r, kFrame, kFrame);
  r.top = SInt16(r.top + b.headerHeight);
  if (b.verticalBar) r.right = SInt16(r.right - kScrollBar);
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

// The vertical scroll bar: its track beside the content and its thumb
// (empty when every row is in view). False without a vertical bar.
bool scrollBar(ControlRef c, const Browser& b, Rect& track, Rect& thumb) {
  if (!b.verticalBar) return false;
  const Rect area = content(c, b);
  // The track sits just right of the content and spans the same rows, so it starts below the
  // header.
  track = Rect{area.top, area.right, area.bottom, SInt16(area.right + kScrollBar)};
  thumb = Rect{0, 0, 0, 0};
  const long view = area.bottom - area.top;
  const long rows = long(b.items.size()) * b.rowHeight;
  const long length = track.bottom - track.top;
  // No thumb when every row fits or the track has no length; the caller still paints the track.
  if (rows <= view || length <= 0) return true;
  // The thumb length is proportional to view/rows with a floor of 16, or the whole track if
  // shorter. With view 78, 20 rows of 20 and track 78: 78·78/400 = 15, raised to 16. scrollTop 322
  // of the maximum 322 puts the offset at 62, the bottom.
  const long size = std::clamp(length * view / rows, std::min(kMinThumb, length), length);
  const long offset = (length - size) * long(b.scrollTop) / (rows - view);
  thumb = Rect{SInt16(track.top + offset), track.left, SInt16(track.top + offset + size), track.right};
  return true;
}

// A page of the list: the whole rows the content shows.
long pageHeight(ControlRef c, const Browser& b) {
  const Rect area = content(c, b);
  const long view = area.bottom - area.top;
  // Only whole rows count. With view 78 and rows of 20, a page is 60; if no whole row fits, the
  // view height is used, at least 1, so paging always moves.
  const long rows = view / b.rowHeight;
  return rows > 0 ? rows * b.rowHeight : std::max(view, 1L);
}

// Linear search; -1 when the item is absent.
long indexOf(const Browser& b, DataBrowserItemID item) {
  auto found = std::find(b.items.begin(), b.items.end(), item);
  return found == b.items.end() ? -1 : long(found - b.items.begin());
}

// Columns are found by property ID, which AddDataBrowserListViewColumn keeps unique; -1 when
// absent.
long columnOf(const Browser& b, DataBrowserPropertyID property) {
  for (size_t i = 0; i < b.columns.size(); ++i)
    if (b.columns[i].desc.propertyDesc.propertyID == property) return long(i);
  return -1;
}

// A coordinate pinned to what a Rect holds, so that a far cell stays far
// instead of wrapping around into view.
SInt16 pin(long v) { return SInt16(std::clamp<long>(v, -32768, 32767)); }

Rect cellRect(ControlRef c, const Browser& b, long row, long column) {
  const Rect area = content(c, b);
  // The left edge is the content left minus scrollLeft plus the widths of every earlier column.
  // The result is not clipped to the content, so rows out of view get coordinates outside it.
  long left = area.left - long(b.scrollLeft);
  for (long i = 0; i < column; ++i) left += b.columns[size_t(i)].width;
  // For example, content top 21, rows of 20, row 3 and scrollTop 30 give a top of 51.
  const long top = area.top + row * long(b.rowHeight) - long(b.scrollTop);
  return Rect{pin(top), pin(left), pin(top + b.rowHeight), pin(left + b.columns[size_t(column)].width)};
}

// Caps both offsets so the last row and column end no earlier than the content edge. 10 rows of 20
// in a 78-high view allow scrollTop up to 122. It only lowers offsets, so callers clamp negatives
// before storing into the unsigned fields.
void pinScroll(ControlRef c, Browser& b) {
  const Rect area = content(c, b);
  const long rows = long(b.items.size()) * b.rowHeight;
  const long maxTop = std::max(0L, rows - (area.bottom - area.top));
  long columns = 0;
  for (auto& col : b.columns) columns += col.width;
  const long maxLeft = std::max(0L, columns - (area.right - area.left));
  b.scrollTop = UInt32(std::min<long>(b.scrollTop, maxTop));
  b.scrollLeft = UInt32(std::min<long>(b.scrollLeft, maxLeft));
}

OSStatus callData(ControlRef c, DataBrowserItemID item, DataBrowserPropertyID property, bool set,
                  OpaqueDataBrowserItemDataRef& data) {
  // Dereferences c->browser, so callers pass a control that has one. Without a callback, data
  // keeps its defaults and the row draws empty text or an unchecked mark.
  auto cb = c->browser->callbacks.u.v1.itemDataCallback;
  if (!cb) return errDataBrowserPropertyNotSupported;
  data.property = property;
  return cb(c, item, property, &data, set);
}

void notify(ControlRef c, DataBrowserItemID item, DataBrowserItemNotification message) {
  // Liveness is checked on each call because an earlier notification may have disposed the
  // control.
  if (!live(c) || !c->browser) return;
  if (auto cb = c->browser->callbacks.u.v1.itemNotificationCallback) cb(c, item, message);
}

bool isSelected(const Browser& b, DataBrowserItemID item) {
  return std::find(b.selected.begin(), b.selected.end(), item) != b.selected.end();
}

void drawMark(qd::Port& port, const Rect& cell, ThemeButtonValue value) {
  // A 12×12 box is centred in the cell, or pinned to its top-left when the cell is smaller, and
  // framed in black. The 6×6 inner square is filled only for kThemeButtonOn, so any other value
  // draws unchecked.
  const SInt16 top = SInt16(cell.top + std::max(0, (cell.bottom - cell.top - 12) / 2));
  const SInt16 left = SInt16(cell.left + std::max(0, (cell.right - cell.left - 12) / 2));
  const Rect box{top, left, SInt16(top + 12), SInt16(left + 12)};
  port.eraseRect(box);
  port.state().fore = RGBColor{0, 0, 0};
  port.frameRect(box);
  Rect inner = box;
  InsetRect(&inner, 3, 3);
  if (value == kThemeButtonOn) port.paintRect(inner);
}

void drawRow(ControlRef c, Browser& b, long row) {
  qd::Port& port = *c->window->port;
  const DataBrowserItemID item = b.items[size_t(row)];
  const bool selected = isSelected(b, item);
  // The selection highlight runs from the first column's left edge to the content's right edge,
  // covering space beyond the last column.
  if (selected && !b.columns.empty()) {
    Rect whole = cellRect(c, b, row, 0);
    whole.right = content(c, b).right;
    port.state().fore = kSelectedRow;
    port.paintRect(whole);
  }
  for (size_t col = 0; col < b.columns.size() && live(c); ++col) {
    const Rect cell = cellRect(c, b, row, long(col));
    const auto& desc = b.columns[col].desc.propertyDesc;
    // Text is one line centred vertically with 2 pixels of horizontal inset; checkbox cells draw a
    // mark. Other property types go to the custom draw callback if one is set and are otherwise
    // left blank.
    if (desc.propertyType == kDataBrowserTextType) {
      OpaqueDataBrowserItemDataRef data;
      callData(c, item, desc.propertyID, false, data);
      Rect box = cell;
      InsetRect(&box, 2, 0);
      const qd::TextStyle style = controlTextStyle(c);
      const int top = cell.top + std::max(0, (cell.bottom - cell.top - qd::lineHeight(style)) / 2);
      qd::drawLines(port, {data.text}, Rect{SInt16(top), box.left, box.bottom, box.right}, teFlushLeft, style,
                    RGBColor{0, 0, 0});
    } else if (desc.propertyType == kDataBrowserCheckboxType) {
      OpaqueDataBrowserItemDataRef data;
      callData(c, item, desc.propertyID, false, data);
      drawMark(port, cell, data.button);
    } else if (auto draw = b.custom.u.v1.drawItemCallback) {
      draw(c, item, desc.propertyID, selected ? kDataBrowserItemIsSelected : kDataBrowserItemNoState, &cell, 32, true);
    }
  }
}

// Applies a new selection and sends the notifications of what changed.
void select(ControlRef c, std::vector<DataBrowserItemID> next) {
  Browser& b = *c->browser;
  // With kDataBrowserSelectOnlyOne only the last requested item is kept.
  if ((b.selectionFlags & kDataBrowserSelectOnlyOne) && next.size() > 1) next.erase(next.begin(), next.end() - 1);
  const std::vector<DataBrowserItemID> before = b.selected;
  b.selected = next;
  bool changed = false;
  // Deselections are sent before selections, then one set-changed message if anything differed.
  // Before {1,2} and next {2,3} give deselected 1, selected 3, then set-changed; a mere reordering
  // sends nothing.
  for (DataBrowserItemID item : before)
    if (std::find(next.begin(), next.end(), item) == next.end()) {
      changed = true;
      notify(c, item, kDataBrowserItemDeselected);
    }
  for (DataBrowserItemID item : next)
    if (std::find(before.begin(), before.end(), item) == before.end()) {
      changed = true;
      notify(c, item, kDataBrowserItemSelected);
    }
  if (changed) notify(c, kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
}

}  // namespace

namespace {

// One picture of the list: erased, its frame, the rows in view and the
// scroll bar.
void drawList(ControlRef c, Browser& b) {
  qd::Port& port = *c->window->port;
  port.eraseRect(c->bounds);
  port.state().fore = RGBColor{0x8000, 0x8000, 0x8000};
  port.frameRect(c->bounds);
  const Rect area = content(c, b);
  const Rect savedClip = port.state().clip;
  // Rows wholly above the content are skipped and drawing stops at the first row below it. Nothing
  // is drawn without columns, and drawing also stops once a callback disposes the control.
  for (long row = 0; row < long(b.items.size()) && live(c); ++row) {
    if (b.columns.empty()) break;
    const Rect cell = cellRect(c, b, row, 0);
    if (cell.bottom <= area.top) continue;
    if (cell.top >= area.bottom) break;
    // Each row is clipped to the content and the clip is restored afterwards, so text and custom
    // drawing cannot spill onto the frame, header or bar.
    port.state().clip = qd::intersect(savedClip, area);
    drawRow(c, b, row);
    port.state().clip = savedClip;
  }
  Rect track, thumb;
  if (!live(c) || !scrollBar(c, b, track, thumb)) return;
  port.state().fore = kTrack;
  port.paintRect(track);
  if (qd::isEmpty(thumb)) return;
  port.state().fore = kThumb;
  port.paintRect(thumb);
}

}  // namespace

// A callback that asks for the list to be drawn while its rows are drawn (a
// pane moving its fields as rows come into view) gets a new picture once
// this one ends: drawn at once, it would land in the clip of the row being
// drawn, and the rows after that one would be drawn over it a second time.
void drawBrowser(ControlRef c) {
  Browser* b = browserOf(c);
  if (!b) return;
  if (b->drawing) {
    b->drawAgain = true;
    return;
  }
  // With at most four pictures, a request made during the last picture is dropped when the flags
  // are cleared below.
  constexpr int kPictures = 4;  // a callback that always asks gets no more
  b->drawing = true;
  for (int picture = 0; picture < kPictures && b; ++picture) {
    // Repeats first pass the control to the port's noteControl.
    if (picture > 0) c->window->port->noteControl(c);
    b->drawAgain = false;
    drawList(c, *b);
    // The browser is fetched again because a callback may have disposed the control; a null result
    // ends the loop.
    b = browserOf(c);
    if (b && !b->drawAgain) break;
  }
  if (b) b->drawing = b->drawAgain = false;
}

// False for an unknown item or property, with no side effects. Otherwise the click replaces the
// selection with this item, toggles a mutable checkbox through the callback and redraws.
bool clickCell(ControlRef c, DataBrowserItemID item, DataBrowserPropertyID property) {
  Browser* b = browserOf(c);
  if (!b || indexOf(*b, item) < 0 || columnOf(*b, property) < 0) return false;
  select(c, {item});
  b = browserOf(c);
  // The selection notifications may have disposed the control; the click still counts as handled.
  if (!b) return true;
  const long col = columnOf(*b, property);
  const auto& desc = b->columns[size_t(col)].desc.propertyDesc;
  if (desc.propertyType == kDataBrowserCheckboxType && (desc.propertyFlags & kDataBrowserPropertyIsMutable)) {
    OpaqueDataBrowserItemDataRef data;
    callData(c, item, property, false, data);
    // On becomes off and any other value becomes on; the new value is written back only while the
    // control lives.
    data.button = data.button == kThemeButtonOn ? kThemeButtonOff : kThemeButtonOn;
    if (live(c)) callData(c, item, property, true, data);
  }
  drawControl(c);
  return true;
}

// Picks a point to click for a scroll-bar part: the thumb's centre, or the centre of the track
// above or below it. False without a thumb or when that stretch is empty. For example, a thumb
// flush with the track's bottom has no page-down area.
bool scrollBarPoint(ControlRef c, ControlPartCode part, Point& at) {
  Browser* b = browserOf(c);
  Rect track, thumb;
  if (!b || !scrollBar(c, *b, track, thumb) || qd::isEmpty(thumb)) return false;
  Rect area = thumb;
  if (part == kControlPageUpPart)
    area = Rect{track.top, track.left, thumb.top, track.right};
  else if (part == kControlPageDownPart)
    area = Rect{thumb.bottom, track.left, track.bottom, track.right};
  else if (part != kControlIndicatorPart)
    return false;
  if (qd::isEmpty(area)) return false;
  at = Point{SInt16((area.top + area.bottom) / 2), SInt16((area.left + area.right) / 2)};
  return true;
}

void clickScrollBar(ControlRef c, ControlPartCode part) {
  Browser* b = browserOf(c);
  if (!b || (part != kControlPageUpPart && part != kControlPageDownPart)) return;
  const long page = pageHeight(c, *b);
  // Paging up past the top goes negative and is clamped to 0 before the unsigned store; pinScroll
  // then caps the other end. For example, scrollTop 40 with a 60 page gives -20, stored as 0.
  const long top = long(b->scrollTop) + (part == kControlPageUpPart ? -page : page);
  b->scrollTop = UInt32(std::max(0L, top));
  pinScroll(c, *b);
  redraw(c);
}

bool cellCentre(ControlRef c, DataBrowserItemID item, DataBrowserPropertyID property, Point& at) {
  Rect cell;
  // The part argument is not used by GetDataBrowserItemPartBounds, so this is the centre of the
  // whole cell.
  if (GetDataBrowserItemPartBounds(c, item, property, kDataBrowserPropertyEnclosingPart, &cell) != noErr) return false;
  at = Point{SInt16((cell.top + cell.bottom) / 2), SInt16((cell.left + cell.right) / 2)};
  return true;
}

}  // namespace hitb

extern "C" {

DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr proc) { return proc; }
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP) {}
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr proc) {
  return proc;
}
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP) {}
DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr proc) { return proc; }
void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP) {}

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  // Zeroing leaves every callback null, which callData, notify and drawRow treat as absent.
  std::memset(callbacks, 0, sizeof *callbacks);
  callbacks->version = kDataBrowserLatestCallbacks;
  return noErr;
}

OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  std::memset(callbacks, 0, sizeof *callbacks);
  callbacks->version = kDataBrowserLatestCustomCallbacks;
  return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks) {
  auto* b = hitb::browserOf(browser);
  if (!b || !callbacks) return paramErr;
  // The whole struct is copied, and the version field is not checked.
  b->callbacks = *callbacks;
  return noErr;
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks) {
  auto* b = hitb::browserOf(browser);
  if (!b || !callbacks) return paramErr;
  *callbacks = b->callbacks;
  return noErr;
}

OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks) {
  auto* b = hitb::browserOf(browser);
  if (!b || !callbacks) return paramErr;
  b->custom = *callbacks;
  return noErr;
}

OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* callbacks) {
  auto* b = hitb::browserOf(browser);
  if (!b || !callbacks) return paramErr;
  *callbacks = b->custom;
  return noErr;
}

// The view style is ignored, and the list view is always built.
OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = nullptr;
  if (!live(window)) return errInvalidWindowRef;
  // The browser is allocated before the control, so a failed allocation leaves no half-made
  // control behind. A null result from makeControl becomes paramErr when bounds is null and
  // memFullErr otherwise.
  auto browser = std::unique_ptr<hitb::Browser>(new (std::nothrow) hitb::Browser);
  if (!browser) return memFullErr;
  ControlRef c = hitb::makeControl(window, kControlKindDataBrowser, bounds, nullptr);
  if (!c) return bounds ? memFullErr : paramErr;
  c->browser = std::move(browser);
  *outControl = c;
  return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* column,
                                      DataBrowserTableViewColumnIndex position) {
  auto* b = hitb::browserOf(browser);
  if (!b || !column) return paramErr;
  // Property IDs must be unique across columns, since lookups find the first match.
  if (hitb::columnOf(*b, column->propertyDesc.propertyID) >= 0) return paramErr;
  // The column starts at its header's minimum width. A position past the end appends.
  hitb::Column col{*column, column->headerBtnDesc.minimumWidth};
  col.desc.headerBtnDesc.titleString = nullptr;  // the title is not kept
  const size_t at = std::min<size_t>(position, b->columns.size());
  b->columns.insert(b->columns.begin() + long(at), col);
  return noErr;
}

OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserPropertyID column) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  const long index = hitb::columnOf(*b, column);
  if (index < 0) return errDataBrowserPropertyNotFound;
  b->columns.erase(b->columns.begin() + index);
  // Removing a column narrows the total width, so scrollLeft may need to drop.
  hitb::pinScroll(browser, *b);
  return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* outCount) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outCount) return paramErr;
  *outCount = UInt32(b->columns.size());
  return noErr;
}

OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  const Rect area = hitb::content(browser, *b);
  // Spare width is handed out from the last column backwards, each growing up to its maximumWidth,
  // and columns never shrink. With content 200 and widths 50+50 there are 100 spare; a last column
  // with maximum 80 grows 30 and the first takes the other 70.
  long left = area.right - area.left;
  for (auto& col : b->columns) left -= col.width;
  for (auto it = b->columns.rbegin(); it != b->columns.rend() && left > 0; ++it) {
    const long room = long(it->desc.headerBtnDesc.maximumWidth) - long(it->width);
    const long grow = std::clamp(room, 0L, left);
    it->width = UInt16(it->width + grow);
    left -= grow;
  }
  return noErr;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, UInt16* outWidth) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outWidth) return paramErr;
  const long index = hitb::columnOf(*b, column);
  if (index < 0) return errDataBrowserPropertyNotFound;
  *outWidth = b->columns[size_t(index)].width;
  return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, UInt16 width) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  const long index = hitb::columnOf(*b, column);
  if (index < 0) return errDataBrowserPropertyNotFound;
  // Unlike the other size changes, this does not re-pin the scroll offsets.
  b->columns[size_t(index)].width = width;
  return noErr;
}

OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16 height) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  b->headerHeight = height;
  hitb::pinScroll(browser, *b);
  return noErr;
}

OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16* outHeight) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outHeight) return paramErr;
  *outHeight = b->headerHeight;
  return noErr;
}

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID) {
  auto* b = hitb::browserOf(browser);
  // Only the root container is supported. Every ID is checked before any is added, so a zero ID,
  // one already present or one repeated in the batch rejects the whole call.
  if (!b || container != kDataBrowserNoItem || (numItems && !items)) return paramErr;
  for (UInt32 i = 0; i < numItems; ++i) {
    if (items[i] == kDataBrowserNoItem || hitb::indexOf(*b, items[i]) >= 0 ||
        std::find(items, items + i, items[i]) != items + i)
      return paramErr;
  }
  // Items are appended in the given order; the property argument and the stored sort order are not
  // applied. Added notifications go out only after all are in.
  b->items.insert(b->items.end(), items, items + numItems);
  for (UInt32 i = 0; i < numItems; ++i) hitb::notify(browser, items[i], kDataBrowserItemAdded);
  return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
  auto* b = hitb::browserOf(browser);
  if (!b || container != kDataBrowserNoItem || (numItems && !items)) return paramErr;
  // Every ID must exist or nothing is removed. numItems 0 removes all items.
  for (UInt32 i = 0; i < numItems; ++i)
    if (hitb::indexOf(*b, items[i]) < 0) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> gone =
      numItems ? std::vector<DataBrowserItemID>(items, items + numItems) : b->items;
  // Removed items also leave the selection without selection notifications. An ID listed twice is
  // notified as removed twice.
  for (DataBrowserItemID item : gone) {
    b->items.erase(std::remove(b->items.begin(), b->items.end(), item), b->items.end());
    b->selected.erase(std::remove(b->selected.begin(), b->selected.end(), item), b->selected.end());
  }
  hitb::pinScroll(browser, *b);
  for (DataBrowserItemID item : gone) hitb::notify(browser, item, kDataBrowserItemRemoved);
  return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                                 UInt32* outCount) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outCount || container != kDataBrowserNoItem) return paramErr;
  *outCount = UInt32((state & kDataBrowserItemIsSelected) ? b->selected.size() : b->items.size());
  return noErr;
}

OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height) {
  auto* b = hitb::browserOf(browser);
  // Zero is refused because pageHeight divides by the row height.
  if (!b || height == 0) return paramErr;
  b->rowHeight = height;
  hitb::pinScroll(browser, *b);
  return noErr;
}

OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* outHeight) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outHeight) return paramErr;
  *outHeight = b->rowHeight;
  return noErr;
}

OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  b->scrollTop = top;
  b->scrollLeft = left;
  hitb::pinScroll(browser, *b);
  hitb::redraw(browser);
  return noErr;
}

OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* outTop, UInt32* outLeft) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  if (outTop) *outTop = b->scrollTop;
  if (outLeft) *outLeft = b->scrollLeft;
  return noErr;
}

OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horizontal, Boolean vertical) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  // The horizontal flag is only stored; content reserves room only for the vertical bar.
  b->horizontalBar = horizontal;
  b->verticalBar = vertical;
  hitb::pinScroll(browser, *b);
  return noErr;
}

OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                      DataBrowserPropertyPart, Rect* outBounds) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outBounds) return paramErr;
  const long row = hitb::indexOf(*b, item);
  if (row < 0) return errDataBrowserItemNotFound;
  const long column = hitb::columnOf(*b, property);
  if (column < 0) return errDataBrowserPropertyNotFound;
  *outBounds = hitb::cellRect(browser, *b, row, column);
  return noErr;
}

OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                               DataBrowserRevealOptions options) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  const long row = hitb::indexOf(*b, item);
  if (row < 0) return errDataBrowserItemNotFound;
  if (hitb::columnOf(*b, property) < 0) return errDataBrowserPropertyNotFound;
  const Rect area = hitb::content(browser, *b);
  // Centring puts the row mid-view: with a 78 view and rows of 20, row 10 (top 200) gives 200 − 29
  // = 171. Otherwise the scroll moves only enough to bring the row fully into view, top first.
  const long height = area.bottom - area.top, top = row * long(b->rowHeight), bottom = top + b->rowHeight;
  long scroll = long(b->scrollTop);
  if (options & kDataBrowserRevealAndCenterInView)
    scroll = top - (height - long(b->rowHeight)) / 2;
  else if (top < scroll)
    scroll = top;
  else if (bottom > scroll + height)
    scroll = bottom - height;
  b->scrollTop = UInt32(std::max(0L, scroll));
  hitb::pinScroll(browser, *b);
  hitb::redraw(browser);
  return noErr;
}

OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  // Stored only; nothing in this code reorders items by it.
  b->sortOrder = order;
  return noErr;
}

OSStatus SetDataBrowserListViewUsePlainBackground(ControlRef browser, Boolean usePlain) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  b->plainBackground = usePlain;
  return noErr;
}

OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags) {
  auto* b = hitb::browserOf(browser);
  if (!b) return paramErr;
  b->selectionFlags = flags;
  return noErr;
}

OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* outFlags) {
  auto* b = hitb::browserOf(browser);
  if (!b || !outFlags) return paramErr;
  *outFlags = b->selectionFlags;
  return noErr;
}

OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation) {
  auto* b = hitb::browserOf(browser);
  // IDs not in the list are dropped silently. Assign starts from an empty set; Remove deletes,
  // Toggle flips, and any other operation adds if absent. For example, selection {1,2} toggled
  // with {2,3} becomes {1,3}.
  if (!b || (numItems && !items)) return paramErr;
  std::vector<DataBrowserItemID> given;
  for (UInt32 i = 0; i < numItems; ++i)
    if (hitb::indexOf(*b, items[i]) >= 0) given.push_back(items[i]);
  std::vector<DataBrowserItemID> next = operation == kDataBrowserItemsAssign ? std::vector<DataBrowserItemID>{}
                                                                             : b->selected;
  for (DataBrowserItemID item : given) {
    const bool present = std::find(next.begin(), next.end(), item) != next.end();
    if (operation == kDataBrowserItemsRemove || (operation == kDataBrowserItemsToggle && present))
      next.erase(std::remove(next.begin(), next.end(), item), next.end());
    else if (!present)
      next.push_back(item);
  }
  hitb::select(browser, std::move(next));
  return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item) {
  auto* b = hitb::browserOf(browser);
  return b && hitb::isSelected(*b, item);
}

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text) {
  if (!itemData) return paramErr;
  // Called by item-data callbacks to fill the record passed to them.
  itemData->text = cf::str::chars(text);
  return noErr;
}

OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* outText) {
  if (!itemData || !outText) return paramErr;
  *outText = cf::str::fromUnits(itemData->text);
  return *outText ? noErr : memFullErr;
}

OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue value) {
  if (!itemData) return paramErr;
  itemData->button = value;
  return noErr;
}

OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue* outValue) {
  if (!itemData || !outValue) return paramErr;
  *outValue = itemData->button;
  return noErr;
}

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean value) {
  if (!itemData) return paramErr;
  itemData->boolean = value;
  return noErr;
}

OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* outValue) {
  if (!itemData || !outValue) return paramErr;
  *outValue = itemData->boolean;
  return noErr;
}

OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* outProperty) {
  if (!itemData || !outProperty) return paramErr;
  *outProperty = itemData->property;
  return noErr;
}

}  // extern "C"
