/*
 * Implements the port: each Port owns a white-initialised cairo RGB image, a drawing state and a
 * display list. Every drawing call first records a display item (op, rectangle, colour, pen size,
 * plus text, polygon or icon details) and then renders into the image, either through fill or
 * through a cairo context clipped to the port's clip intersected with the image. The current port
 * is one global pointer shared with the API layer, and PortScope swaps it and restores both it and
 * the scoped port's state when it goes. Text is drawn glyph by glyph at the advances from the
 * metrics, so drawn and measured widths match.
 */
#include "quickdraw/port.h"

#include <algorithm>
#include <cstdlib>

#include <fontconfig/fontconfig.h>

#include "quickdraw/text.h"

namespace qd {
namespace {

// The single current port for the process; the Port destructor clears it when it points at the
// port being destroyed.
Port* gCurrent = nullptr;

// Drawing text makes cairo and fontconfig keep caches for the life of the
// process; they are emptied when the library goes, after every window.
struct TextCaches {
  ~TextCaches() {
    cairo_debug_reset_static_data();
    FcFini();
  }
} gTextCaches;

// Maps a 16-bit colour component to cairo's 0 to 1 range, so 0xFFFF gives 1.0 and 0x8000 gives
// about 0.5.
double unit(UInt16 component) { return component / 65535.0; }

void setSource(cairo_t* cr, const RGBColor& c) { cairo_set_source_rgb(cr, unit(c.red), unit(c.green), unit(c.blue)); }

// One character in the advance the metrics give it, from x on the baseline:
// the font's glyph, narrowed when it is wider than that; a control
// character as the missing-glyph box.
void drawGlyph(cairo_t* cr, cairo_scaled_font_t* font, const CharAdvance& c, int x, int baseline, int ascent) {
  // Characters with no advance draw nothing.
  if (c.width <= 0) return;
  // Control characters and DEL are outlined as a box two thirds of the ascent tall standing on the
  // baseline and two pixels narrower than the advance; with ascent 12 the box is 8 tall, and the
  // half-pixel offsets put the one-pixel stroke on whole pixels.
  if (c.ch < 0x20 || c.ch == 0x7F) {
    cairo_rectangle(cr, x + 0.5, baseline - ascent * 2 / 3 + 0.5, c.width - 2, ascent * 2 / 3 - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return;
  }
  std::u16string units;
  // Characters beyond the 16-bit range are split back into a surrogate pair so toUTF8, which takes
  // UTF-16, can encode them for cairo; for example U+1F600 gives 0xD83D 0xDE00.
  if (c.ch >= 0x10000) {
    units = {char16_t(0xD800 + ((c.ch - 0x10000) >> 10)), char16_t(0xDC00 + ((c.ch - 0x10000) & 0x3FF))};
  } else {
    units = {char16_t(c.ch)};
  }
  const std::string utf8 = toUTF8(units);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // If cairo cannot map the character or returns no glyphs, the character is skipped and its
  // advance stays blank; the glyph array is freed on both paths.
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), int(utf8.size()), &glyphs, &count, nullptr, nullptr,
                                       nullptr) !=
          CAIRO_STATUS_SUCCESS ||
      count < 1) {
    cairo_glyph_free(glyphs);
    return;
  }
  cairo_glyph_t glyph = glyphs[0];
  cairo_glyph_free(glyphs);
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
  cairo_save(cr);
  cairo_translate(cr, x, baseline);
  // A glyph wider than its metric advance is squeezed horizontally, so a glyph 10 pixels wide in
  // an 8-pixel advance is scaled by 0.8; narrower glyphs keep their size. The save and restore
  // keep this translation and scale from reaching the next character.
  if (extents.x_advance > c.width) cairo_scale(cr, c.width / extents.x_advance, 1);
  glyph.x = 0;
  glyph.y = 0;
  cairo_show_glyphs(cr, &glyph, 1);
  cairo_restore(cr);
}

}  // namespace

Port* current() { return gCurrent; }
void setCurrent(Port* port) { gCurrent = port; }

// Saves the port that was current and a copy of the new port's whole state; a null port makes no
// port current and saves nothing.
PortScope::PortScope(Port* port) : previous_(gCurrent), port_(port) {
  if (port_) saved_ = port_->state();
  gCurrent = port_;
}

// The state is restored wholesale, so pen moves, colours, text style and clip changes made inside
// the scope are undone.
PortScope::~PortScope() {
  if (port_) port_->state() = saved_;
  gCurrent = previous_;
}

// A rectangle with zero or negative width or height is empty.
bool isEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

// An empty intersection is normalised to all zeros, e.g. {0,0,10,10} and {20,20,30,30} give
// {0,0,0,0}.
Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  if (isEmpty(r)) r = Rect{0, 0, 0, 0};
  return r;
}

RGBColor classicColor(long color) {
  switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xFFFF, 0, 0};
    case greenColor: return {0, 0xFFFF, 0};
    case blueColor: return {0, 0, 0xFFFF};
    case cyanColor: return {0, 0xFFFF, 0xFFFF};
    case magentaColor: return {0xFFFF, 0, 0xFFFF};
    case yellowColor: return {0xFFFF, 0xFFFF, 0};
    default: return {0, 0, 0};  // blackColor and anything unknown
  }
}

// Width and height are raised to at least 1, so a port of size 0 by 0 gets a 1 by 1 image; the
// image is painted white before any drawing.
Port::Port(WindowRef window, int width, int height)
    : window_(window), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

Port::~Port() {
  // Clears the global pointer so current() does not go on returning the destroyed port.
  if (gCurrent == this) gCurrent = nullptr;
  cairo_surface_destroy(surface_);
}

void Port::clipTo(cairo_t* cr) const {
  // The default clip of plus and minus 32767 is thus reduced to the image; antialiasing is turned
  // off so rectangle fills land on whole pixels.
  Rect c = intersect(state_.clip, Rect{0, 0, SInt16(height_), SInt16(width_)});
  cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

// Records the op, rectangle, colour and current pen size; callers that add text, points or icon
// details then edit list_.back(), which relies on this having just pushed the item.
void Port::record(headless::DisplayOp op, const Rect& r, const RGBColor& color) {
  headless::DisplayItem item{};
  item.op = op;
  item.rect = r;
  item.color = color;
  item.pen = state_.penSize;
  list_.push_back(std::move(item));
}

void Port::fill(const Rect& r, const RGBColor& color) {
  // An empty rectangle is skipped before any cairo context is created.
  if (isEmpty(r)) return;
  cairo_t* cr = cairo_create(surface_);
  clipTo(cr);
  setSource(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void Port::eraseRect(const Rect& r) {
  record(headless::DisplayOp::EraseRect, r, state_.back);
  fill(r, state_.back);
}

void Port::paintRect(const Rect& r) {
  record(headless::DisplayOp::PaintRect, r, state_.fore);
  fill(r, state_.fore);
}

void Port::drawCaret(const Rect& r, const RGBColor& color) {
  record(headless::DisplayOp::Caret, r, color);
  fill(r, color);
}

// The frame is recorded even when it is empty or the pen has no size, but drawn only when both pen
// dimensions are positive. A rectangle no wider than twice the pen width or no taller than twice
// its height is filled solid; otherwise four bands are filled, e.g. {0,0,10,10} with a 2 by 2 pen
// fills rows 0-1 and 8-9 and columns 0-1 and 8-9.
void Port::frameRect(const Rect& r) {
  record(headless::DisplayOp::FrameRect, r, state_.fore);
  if (isEmpty(r)) return;
  const SInt16 w = state_.penSize.h, h = state_.penSize.v;
  if (w <= 0 || h <= 0) return;
  if (r.right - r.left <= 2 * w || r.bottom - r.top <= 2 * h) {
    fill(r, state_.fore);
    return;
  }
  fill(Rect{r.top, r.left, SInt16(r.top + h), r.right}, state_.fore);
  fill(Rect{SInt16(r.bottom - h), r.left, r.bottom, r.right}, state_.fore);
  fill(Rect{r.top, r.left, r.bottom, SInt16(r.left + w)}, state_.fore);
  fill(Rect{r.top, SInt16(r.right - w), r.bottom, r.right}, state_.fore);
}

void Port::lineTo(Point to) {
  const Point from = state_.pen;
  state_.pen = to;
  // While a polygon is open the pen still moves but nothing is drawn or recorded; if the polygon
  // has no points yet, the starting point goes in first.
  if (openPoly) {
    if (openPoly->points.empty()) openPoly->points.push_back(from);
    openPoly->points.push_back(to);
    return;
  }
  // The line's start and end are stored as the rectangle's top-left and bottom-right corners,
  // which may be in either order.
  record(headless::DisplayOp::Line, Rect{from.v, from.h, to.v, to.h}, state_.fore);
  const SInt16 w = state_.penSize.h, h = state_.penSize.v;
  if (w <= 0 || h <= 0) return;
  // The pen's rectangle is stamped at every point of the line.
  int x0 = from.h, y0 = from.v, x1 = to.h, y1 = to.v;
  // A horizontal or vertical line is one fill of the pen swept along it: from h 2 to h 8 at v 5
  // with a 1 by 1 pen fills columns 2 to 8 of row 5.
  if (x0 == x1 || y0 == y1) {
    fill(Rect{SInt16(std::min(y0, y1)), SInt16(std::min(x0, x1)), SInt16(std::max(y0, y1) + h),
              SInt16(std::max(x0, x1) + w)},
         state_.fore);
    return;
  }
  // Integer line stepping: err weighs the horizontal against the vertical distance, and each step
  // moves x, y or both, so the pen is stamped at both end points and every point between.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    fill(Rect{SInt16(y0), SInt16(x0), SInt16(y0 + h), SInt16(x0 + w)}, state_.fore);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Port::paintPoly(const std::vector<Point>& points) {
  if (points.empty()) return;
  Rect bounds{points[0].v, points[0].h, points[0].v, points[0].h};
  for (const Point& p : points) {
    bounds.top = std::min(bounds.top, p.v);
    bounds.left = std::min(bounds.left, p.h);
    bounds.bottom = std::max(bounds.bottom, p.v);
    bounds.right = std::max(bounds.right, p.h);
  }
  // The recorded rectangle is the extent of the points and the item keeps a copy of all of them;
  // fewer than three points are recorded but nothing is filled.
  record(headless::DisplayOp::PaintPoly, bounds, state_.fore);
  list_.back().points = points;
  if (points.size() < 3) return;
  cairo_t* cr = cairo_create(surface_);
  clipTo(cr);
  setSource(cr, state_.fore);
  cairo_move_to(cr, points[0].h, points[0].v);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].h, points[i].v);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
}

int Port::drawText(std::u16string_view text, Point at, const TextStyle& style, const RGBColor& color) {
  const int size = textmetrics::effectiveSize(style.size);
  const std::vector<CharAdvance> chars = charAdvances(text, style);
  std::vector<SInt16> lefts;
  lefts.reserve(chars.size());
  // Each character's left edge is the start plus the advances before it: advances 6, 7 and 6 from
  // h 10 give lefts 10, 16 and 23 and a width of 19.
  int width = 0;
  for (const CharAdvance& c : chars) {
    lefts.push_back(SInt16(at.h + width));
    width += c.width;
  }
  // The recorded rectangle runs from the ascent above the baseline to the descent below it, across
  // the measured width.
  record(headless::DisplayOp::Text,
         Rect{SInt16(at.v - textmetrics::ascent(size)), at.h, SInt16(at.v + textmetrics::descent(size)),
              SInt16(at.h + width)},
         color);
  auto& item = list_.back();
  item.text = toUTF8(text);
  item.lefts = std::move(lefts);
  item.font = style.font;
  item.size = SInt16(size);
  item.face = style.face;
  // Empty text is recorded but nothing is drawn.
  if (chars.empty()) return width;
  cairo_t* cr = cairo_create(surface_);
  clipTo(cr);
  // Nothing drawn passes the run's measured ends, whatever the glyphs' ink.
  cairo_rectangle(cr, at.h, 0, width, height_);
  cairo_clip(cr);
  // Text is antialiased, unlike the rectangle and line fills.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  setSource(cr, color);
  // Every style is rendered in the generic sans-serif family; only the bold and italic bits of
  // face reach cairo, and style.font is only recorded.
  cairo_select_font_face(cr, "sans-serif", (style.face & italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style.face & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  int x = at.h;
  for (const CharAdvance& c : chars) {
    drawGlyph(cr, font, c, x, at.v, textmetrics::ascent(size));
    x += c.width;
  }
  cairo_destroy(cr);
  return width;
}

bool Port::drawIcon(const Rect& r, const std::string& path, const std::string& name, SInt32 id) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  // The image is loaded and checked before anything is recorded, so a failure leaves the display
  // list unchanged.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0) {
    cairo_surface_destroy(image);
    return false;
  }
  record(headless::DisplayOp::Icon, r, state_.fore);
  list_.back().text = name;
  list_.back().icon = id;
  // An empty target rectangle is recorded but not drawn.
  if (!isEmpty(r)) {
    cairo_t* cr = cairo_create(surface_);
    clipTo(cr);
    cairo_translate(cr, r.left, r.top);
    // The scale maps the image's pixel size onto r: a 32 by 32 image in a 16 by 16 rectangle is
    // drawn at 0.5.
    cairo_scale(cr, double(r.right - r.left) / width, double(r.bottom - r.top) / height);
    cairo_set_source_surface(cr, image, 0, 0);
    // Scaled, the image's edges keep their colours rather than fading out.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(image);
  return true;
}

// The control marker carries the control's bounds and ID but no colour, and nothing is drawn.
void Port::noteControl(ControlRef control) {
  headless::DisplayItem item{};
  item.op = headless::DisplayOp::Control;
  item.control = control;
  GetControlBounds(control, &item.rect);
  GetControlID(control, &item.id);
  list_.push_back(std::move(item));
}

}  // namespace qd
