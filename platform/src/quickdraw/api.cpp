// QuickDraw calls on the current port.
#include <algorithm>
#include <cstring>

#include "quickdraw/port.h"
#include "quickdraw/text.h"

using qd::current;

namespace {

// Returns the count bytes at offset first of text; a null pointer, a negative offset or a count of
// zero or less gives an empty view, which the drawing and measuring calls treat as no characters.
std::string_view bytesOf(const void* text, long first, long count) {
  if (!text || count <= 0 || first < 0) return {};
  return std::string_view(static_cast<const char*>(text) + first, size_t(count));
}

// The first byte is the character count and the characters follow it, so a string whose first byte
// is 3 yields the three bytes after it; null yields an empty view.
std::string_view pascal(ConstStr255Param s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s + 1), s[0]) : std::string_view();
}

// Draws at the current port's pen in its text style and fore colour, then moves the pen right by
// the drawn width, so successive calls continue along one line; e.g. a pen at h 10 and text 42
// wide leaves the pen at h 52.
void drawAtPen(std::string_view bytes) {
  qd::Port* port = current();
  if (!port) return;
  auto& st = port->state();
  const int width = port->drawText(qd::decodeBytes(bytes), st.pen, st.text, st.fore);
  st.pen.h = SInt16(st.pen.h + width);
}

}  // namespace

extern "C" {

void SetPort(GrafPtr port) { qd::setCurrent(port); }
void GetPort(GrafPtr* port) {
  if (port) *port = static_cast<GrafPtr>(current());
}

WindowRef GetWindowFromPort(CGrafPtr port) { return port ? port->window() : nullptr; }

// Bounds always start at the origin in the port's own coordinates: a 640 by 480 port gives top 0,
// left 0, bottom 480, right 640, and a null port gives all zeros. Returns bounds itself, or null
// when it is null.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (!bounds) return nullptr;
  *bounds = port ? Rect{0, 0, SInt16(port->height()), SInt16(port->width())} : Rect{0, 0, 0, 0};
  return bounds;
}

// The arguments come as left, top, right, bottom while Rect holds top, left, bottom, right, hence
// the reordering.
void SetRect(Rect* r, short left, short top, short right, short bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right + dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom + dv);
}

// Positive amounts shrink both sides and negative ones grow them; a rectangle that shrinks away
// becomes all zeros, as {0,0,10,10} inset by 6 does once left 6 passes right 4.
void InsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right - dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom - dv);
  if (qd::isEmpty(*r)) *r = Rect{0, 0, 0, 0};
}

void UnionRect(const Rect* a, const Rect* b, Rect* result) {
  if (!a || !b || !result) return;
  // An empty rectangle adds nothing, so the other one is copied as it is; otherwise the result
  // holds both, e.g. {0,0,10,10} and {5,5,20,30} give {0,0,20,30}.
  if (qd::isEmpty(*a)) {
    *result = *b;
  } else if (qd::isEmpty(*b)) {
    *result = *a;
  } else {
    *result = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
  }
}

// result gets the intersection even when it is empty, then as all zeros; the return says whether
// it has area. A null a or b returns false and leaves result untouched.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
  if (!a || !b) return false;
  Rect r = qd::intersect(*a, *b);
  if (result) *result = r;
  return !qd::isEmpty(r);
}

// A null rectangle counts as empty.
Boolean EmptyRect(const Rect* r) { return !r || qd::isEmpty(*r); }

Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// Left and top edges are inside, right and bottom outside: in {0,0,10,10}, h 9 is inside and h 10
// is not.
Boolean PtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

// Returns null when allocation fails.
RgnHandle NewRgn(void) { return new (std::nothrow) OpaqueRgnHandle; }
void DisposeRgn(RgnHandle rgn) { delete rgn; }
// A region is only its bounding rectangle; an empty rectangle is stored as all zeros.
void RectRgn(RgnHandle rgn, const Rect* r) {
  if (rgn && r) rgn->bounds = qd::isEmpty(*r) ? Rect{0, 0, 0, 0} : *r;
}
void GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  if (rgn && bounds) *bounds = rgn->bounds;
}
// The clip is one rectangle per port, so GetClip and SetClip copy it into and out of a region,
// letting callers save and restore it around drawing.
void GetClip(RgnHandle rgn) {
  if (rgn && current()) rgn->bounds = current()->state().clip;
}
void SetClip(RgnHandle rgn) {
  if (rgn && current()) current()->state().clip = rgn->bounds;
}
void ClipRect(const Rect* r) {
  if (r && current()) current()->state().clip = qd::isEmpty(*r) ? Rect{0, 0, 0, 0} : *r;
}

// Point stores v before h, so the arguments are swapped in.
void MoveTo(short h, short v) {
  qd::Port* port = current();
  if (!port) return;
  port->state().pen = Point{v, h};
  if (port->openPoly) {
    // A polygon starts again at the point it is moved to.
    port->openPoly->points.clear();
    port->openPoly->points.push_back(Point{v, h});
  }
}
void LineTo(short h, short v) {
  if (current()) current()->lineTo(Point{v, h});
}
void GetPen(Point* pt) {
  if (pt) *pt = current() ? current()->state().pen : Point{0, 0};
}
// penSize keeps the height in v and the width in h.
void PenSize(short width, short height) {
  if (current()) current()->state().penSize = Point{height, width};
}
void PenNormal(void) {
  if (current()) current()->state().penSize = Point{1, 1};
}
// Classic colour constants map to full-intensity RGB; unknown values give black.
void ForeColor(long color) {
  if (current()) current()->state().fore = qd::classicColor(color);
}
void BackColor(long color) {
  if (current()) current()->state().back = qd::classicColor(color);
}
void RGBForeColor(const RGBColor* color) {
  if (color && current()) current()->state().fore = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (color && current()) current()->state().back = *color;
}
void GetForeColor(RGBColor* color) {
  if (color) *color = current() ? current()->state().fore : RGBColor{0, 0, 0};
}

void EraseRect(const Rect* r) {
  if (r && current()) current()->eraseRect(*r);
}
void FrameRect(const Rect* r) {
  if (r && current()) current()->frameRect(*r);
}
void PaintRect(const Rect* r) {
  if (r && current()) current()->paintRect(*r);
}

// The polygon starts at the current pen and becomes the port's open polygon, so MoveTo and LineTo
// add points instead of drawing until ClosePoly; when allocation fails the open polygon is set to
// null and null is returned.
PolyHandle OpenPoly(void) {
  qd::Port* port = current();
  if (!port) return nullptr;
  auto* poly = new (std::nothrow) OpaquePolyHandle;
  if (poly) poly->points.push_back(port->state().pen);
  port->openPoly = poly;
  return poly;
}
// Only stops collecting; the handle stays usable for PaintPoly and is freed only by KillPoly.
void ClosePoly(void) {
  if (current()) current()->openPoly = nullptr;
}
void PaintPoly(PolyHandle poly) {
  if (poly && current()) current()->paintPoly(poly->points);
}
void KillPoly(PolyHandle poly) {
  // Clearing the open polygon first keeps later LineTo calls on the current port from writing into
  // the freed object.
  if (current() && current()->openPoly == poly) current()->openPoly = nullptr;
  delete poly;
}

void TextFont(short font) {
  if (current()) current()->state().text.font = font;
}
void TextSize(short size) {
  if (current()) current()->state().text.size = size;
}
void TextFace(Style face) {
  if (current()) current()->state().text.face = face;
}
// With no current port the default style is measured; widMax gains one pixel for bold, and leading
// is always zero.
void GetFontInfo(FontInfo* info) {
  if (!info) return;
  const qd::TextStyle style = current() ? current()->state().text : qd::TextStyle{};
  info->ascent = SInt16(qd::ascent(style));
  info->descent = SInt16(qd::descent(style));
  info->widMax = SInt16(textmetrics::widMax(style.size) + ((style.face & bold) ? 1 : 0));
  info->leading = 0;
}

void DrawString(ConstStr255Param s) { drawAtPen(pascal(s)); }
void DrawText(const void* text, short firstByte, short byteCount) { drawAtPen(bytesOf(text, firstByte, byteCount)); }

// Measures in the current port's style without drawing; the width is narrowed to short.
short TextWidth(const void* text, short firstByte, short byteCount) {
  const qd::TextStyle style = current() ? current()->state().text : qd::TextStyle{};
  return short(qd::textWidth(qd::decodeBytes(bytesOf(text, firstByte, byteCount)), style));
}
short StringWidth(ConstStr255Param s) {
  const qd::TextStyle style = current() ? current()->state().text : qd::TextStyle{};
  return short(qd::textWidth(qd::decodeBytes(pascal(s)), style));
}

// The box is erased in the back colour first, then the whole length of text from offset 0 is
// wrapped at words to the box width and drawn with the justification.
void TETextBox(const void* text, long length, const Rect* box, short just) {
  qd::Port* port = current();
  if (!port || !box) return;
  port->eraseRect(*box);
  const auto& st = port->state();
  const auto lines = qd::layoutLines(qd::decodeBytes(bytesOf(text, 0, length)), st.text, box->right - box->left, true);
  qd::drawLines(*port, lines, *box, just, st.text, st.fore);
}

}  // extern "C"
