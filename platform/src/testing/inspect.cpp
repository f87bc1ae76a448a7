// The headless driver: looking at windows, controls and images.
#include <cstring>

#include "hitoolbox/draw.h"
#include "hitoolbox/model.h"
#include "platform/testing.h"
#include "quickdraw/text.h"

using hitb::live;

namespace headless {

std::vector<WindowRef> Windows() { return hitb::windows(); }

WindowRef FindWindow(const std::string& nameOrTitle) {
  // Windows are tried in hitb::windows order, with name then title for each. An earlier window's
  // title therefore wins over a later window's name.
  for (WindowRef window : hitb::windows())
    if (window->name == nameOrTitle || qd::toUTF8(window->title) == nameOrTitle) return window;
  return nullptr;
}

std::string WindowName(WindowRef window) { return live(window) ? window->name : std::string(); }
std::string WindowTitle(WindowRef window) { return live(window) ? qd::toUTF8(window->title) : std::string(); }

ControlState StateOf(ControlRef c) {
  ControlState s;
  // A dead control gives a default-constructed state with no fields filled.
  if (!live(c)) return s;
  s.control = c;
  // The signature is always kControlKindSignatureApple, with the kind code taken from the control.
  s.kind = ControlKind{kControlKindSignatureApple, c->kind};
  s.id = c->id;
  s.command = c->command;
  s.bounds = c->bounds;
  s.title = qd::toUTF8(c->title);
  s.text = qd::toUTF8(c->text);
  s.password = c->password;
  s.value = c->value;
  s.minimum = c->minimum;
  s.maximum = c->maximum;
  s.visible = hitb::effectivelyVisible(c);
  s.enabled = hitb::effectivelyEnabled(c);
  s.active = hitb::effectivelyActive(c);
  s.fontStyle = c->fontStyle;
  s.parent = c->parent;
  // depth goes up once per ancestor above the control.
  for (ControlRef p = c->parent; p; p = p->parent) ++s.depth;
  // Menu item texts are collected only for popup buttons that have a menu.
  if (c->kind == kControlKindPopupButton && c->menu)
    for (const auto& item : c->menu->items) s.menuItems.push_back(qd::toUTF8(item.text));
  return s;
}

std::vector<ControlState> Controls(WindowRef window) {
  std::vector<ControlState> all;
  if (live(window)) hitb::walk(window->root, [&](ControlRef c) { all.push_back(StateOf(c)); });
  return all;
}

ControlRef FindControl(WindowRef window, OSType signature, SInt32 id) {
  ControlID wanted{signature, id};
  ControlRef found = nullptr;
  // The status is not checked, so the result is whatever found holds after the call, null unless
  // it was set.
  GetControlByID(window, &wanted, &found);
  return found;
}

const std::vector<DisplayItem>& DisplayList(WindowRef window) {
  // The static empty list lets a reference be returned for a dead window.
  static const std::vector<DisplayItem> none;
  return live(window) ? window->port->displayList() : none;
}

void ClearDisplayList(WindowRef window) {
  if (live(window)) window->port->displayList().clear();
}

void Redraw(WindowRef window, bool all) {
  if (all)
    hitb::drawWindow(window);
  else
    hitb::repaint(window);
}

bool SaveWindowPNG(WindowRef window, const std::string& path) {
  if (!live(window)) return false;
  // Repainting first makes the file match the current state, and the flush finishes pending
  // drawing before cairo writes.
  hitb::repaint(window);
  cairo_surface_t* surface = window->port->surface();
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

RGBColor PixelAt(WindowRef window, int h, int v) {
  if (!live(window)) return RGBColor{0, 0, 0};
  hitb::repaint(window);
  cairo_surface_t* surface = window->port->surface();
  cairo_surface_flush(surface);
  // Coordinates off the surface give black, as a dead window does.
  if (h < 0 || v < 0 || h >= cairo_image_surface_get_width(surface) || v >= cairo_image_surface_get_height(surface))
    return RGBColor{0, 0, 0};
  // Each pixel is a 32-bit word, 4 bytes apart within the row at stride. Red, green and blue come
  // from bits 16, 8 and 0, and the top byte is ignored.
  const unsigned char* row = cairo_image_surface_get_data(surface) + v * cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  std::memcpy(&pixel, row + 4 * h, sizeof pixel);
  // Multiplying by 0x101 repeats the byte into 16 bits: 0xFF gives 0xFFFF and 0x80 gives 0x8080.
  auto widen = [](uint32_t c) { return UInt16((c & 0xFF) * 0x101); };
  return RGBColor{widen(pixel >> 16), widen(pixel >> 8), widen(pixel)};
}

}  // namespace headless
