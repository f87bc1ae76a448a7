// The object behind a window's port: drawing state, display list and the
// cairo image everything is rendered into.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/testing.h"

struct OpaqueRgnHandle {
  Rect bounds{0, 0, 0, 0};
};

struct OpaquePolyHandle {
  std::vector<Point> points;
};

namespace qd {

// A text style: family, size (0 = default) and face.
struct TextStyle {
  short font = systemFont;
  short size = 0;
  Style face = normal;
};

struct PortState {
  Point pen{0, 0};
  Point penSize{1, 1};
  RGBColor fore{0, 0, 0};
  RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
  TextStyle text;
  Rect clip{-32767, -32767, 32767, 32767};
};

class Port {
 public:
  Port(WindowRef window, int width, int height);
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  WindowRef window() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }
  PortState& state() { return state_; }
  cairo_surface_t* surface() const { return surface_; }
  std::vector<headless::DisplayItem>& displayList() { return list_; }

  // An open polygon collects MoveTo/LineTo points instead of drawing.
  OpaquePolyHandle* openPoly = nullptr;

  void eraseRect(const Rect& r);
  void frameRect(const Rect& r);
  void paintRect(const Rect& r);
  void lineTo(Point to);
  void paintPoly(const std::vector<Point>& points);
  // Draws text with its baseline's left end at `at`, in the style and colour
  // given: each glyph at the advances of the characters before it (the
  // metrics' widths, platform/textmetrics.h), narrowed to its own advance
  // when the rendering font's glyph is wider, so the text never runs past
  // its measured width. Returns that width.
  int drawText(std::u16string_view text, Point at, const TextStyle& style, const RGBColor& color);
  // Draws the PNG image at path scaled into r, recorded as the icon of the
  // resource id with its image's name; false (nothing drawn or recorded)
  // when the file is no PNG that can be read.
  bool drawIcon(const Rect& r, const std::string& path, const std::string& name, SInt32 id);
  // Paints an edit field's caret, the bar r, recorded as the caret.
  void drawCaret(const Rect& r, const RGBColor& color);
  // Records a marker that a control is being drawn.
  void noteControl(ControlRef control);

 private:
  void record(headless::DisplayOp op, const Rect& r, const RGBColor& color);
  void fill(const Rect& r, const RGBColor& color);
  void clipTo(cairo_t* cr) const;

  WindowRef window_;
  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  PortState state_;
  std::vector<headless::DisplayItem> list_;
};

// The current port (null when none).
Port* current();
void setCurrent(Port* port);

// Saves the current port and its drawing state, makes `port` current, and
// puts both back when it goes.
class PortScope {
 public:
  explicit PortScope(Port* port);
  ~PortScope();
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  Port* previous_;
  Port* port_;
  PortState saved_;
};

RGBColor classicColor(long color);
bool isEmpty(const Rect& r);
Rect intersect(const Rect& a, const Rect& b);

}  // namespace qd

struct OpaqueGrafPtr : qd::Port {
  using Port::Port;
};
