// The headless look of each control kind: plain shapes in fixed colours, so
// that snapshots are the same on every machine (text glyphs aside).
#include "hitoolbox/draw.h"

#include <algorithm>
#include <cmath>

#include "hitoolbox/controls_internal.h"
#include "hitoolbox/queue.h"
#include "quickdraw/text.h"

namespace hitb {
namespace {

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kGray{0x8000, 0x8000, 0x8000};
const RGBColor kButtonFace{0xDDDD, 0xDDDD, 0xDDDD};
const RGBColor kPlacardFace{0xEEEE, 0xEEEE, 0xEEEE};
const RGBColor kHighlight{0x3800, 0x7500, 0xD700};

struct Painter {
  qd::Port& port;
  void fill(const Rect& r, const RGBColor& c) {
    port.state().fore = c;
    port.paintRect(r);
  }
  void frame(const Rect& r, const RGBColor& c) {
    port.state().fore = c;
    port.frameRect(r);
  }
  void erase(const Rect& r) { port.eraseRect(r); }
  // One line of text, vertically centred, justified in the rectangle.
  void label(const std::u16string& text, const Rect& r, const qd::TextStyle& style, short just, const RGBColor& c) {
    const int top = r.top + std::max(0, (r.bottom - r.top - qd::lineHeight(style)) / 2);
    qd::drawLines(port, {text}, Rect{SInt16(top), r.left, r.bottom, r.right}, just, style, c);
  }
};

short controlJust(ControlRef c) { return (c->fontStyle.flags & kControlUseJustMask) ? c->fontStyle.just : short(teFlushDefault); }

RGBColor normalTextColor(ControlRef c) {
  return (c->fontStyle.flags & kControlUseForeColorMask) ? c->fontStyle.foreColor : kBlack;
}

RGBColor textColor(ControlRef c) {
  if (!effectivelyEnabled(c) || !effectivelyActive(c)) return kGray;
  return normalTextColor(c);
}

Rect markBox(const Rect& b) {
  const SInt16 top = SInt16(b.top + std::max(0, (b.bottom - b.top - 12) / 2));
  return Rect{top, b.left, SInt16(top + 12), SInt16(b.left + 12)};
}

std::u16string menuItemText(ControlRef c) {
  if (!c->menu || c->value < 1 || size_t(c->value) > c->menu->items.size()) return {};
  return c->menu->items[size_t(c->value - 1)].text;
}

// The text without the white space at its end.
std::u16string withoutTrailingSpace(std::u16string text) {
  const size_t end = text.find_last_not_of(u" \t\r\n\u00A0");
  text.erase(end == std::u16string::npos ? 0 : end + 1);
  return text;
}

// What a pop-up shows in `room` pixels: its title, one space and its value
// (a title that ends in white space, as "Brightness: ", still gets only
// the one). The value comes first: a title that does not fit beside it is
// cut at its end with an ellipsis, and goes when not even the ellipsis
// fits; a value wider than the room alone is cut at its end and shown
// without the title. The title itself stays whole, so that it is cut
// afresh for each value.
std::u16string popupText(ControlRef c, const qd::TextStyle& style, int room) {
  std::u16string value = menuItemText(c);
  std::u16string title = withoutTrailingSpace(c->title);
  if (title.empty() || qd::textWidth(value, style) > room) {
    qd::truncate(value, style, room, false);
    return value;
  }
  const int titleRoom = room - qd::textWidth(u" ", style) - qd::textWidth(value, style);
  if (qd::textWidth(title, style) > titleRoom && qd::textWidth(u"\u2026", style) > titleRoom) return value;
  qd::truncate(title, style, titleRoom, false);
  return title + u" " + value;
}

// A disc of the given radius around the centre, as a polygon.
std::vector<Point> disc(double h, double v, double radius) {
  constexpr int kCorners = 24;
  std::vector<Point> points;
  for (int i = 0; i < kCorners; ++i) {
    const double angle = 2 * M_PI * i / kCorners;
    points.push_back(Point{SInt16(std::lround(v + radius * std::sin(angle))),
                           SInt16(std::lround(h + radius * std::cos(angle)))});
  }
  return points;
}

// A check box is a square with a filled square when on; a radio button a
// ring with a dot. Both show a bar when mixed. The whole control is erased
// first: its title's anti-aliased glyphs drawn over themselves would darken.
void drawMarked(Painter& p, ControlRef c) {
  p.erase(c->bounds);
  const Rect box = markBox(c->bounds);
  Rect inner = box;
  InsetRect(&inner, 3, 3);
  if (c->kind == kControlKindRadioButton) {
    const double h = (box.left + box.right) / 2.0, v = (box.top + box.bottom) / 2.0;
    p.port.state().fore = kBlack;
    p.port.paintPoly(disc(h, v, 6));
    p.port.state().fore = kWhite;
    p.port.paintPoly(disc(h, v, 5));
    p.port.state().fore = kBlack;
    if (c->value == 1) p.port.paintPoly(disc(h, v, 3));
  } else {
    p.frame(box, kBlack);
    if (c->value == 1) p.fill(inner, kBlack);
  }
  if (c->value == 2) p.fill(Rect{SInt16(inner.top + 2), inner.left, SInt16(inner.bottom - 2), inner.right}, kBlack);
  p.label(c->title, Rect{c->bounds.top, SInt16(c->bounds.left + 18), c->bounds.bottom, c->bounds.right},
          controlTextStyle(c), teFlushLeft, textColor(c));
}

// A group box's frame, its top edge broken where the title stands.
void drawGroupBox(Painter& p, ControlRef c) {
  const Rect& b = c->bounds;
  const Rect frame{SInt16(b.top + 8), b.left, b.bottom, b.right};
  const qd::TextStyle style = controlTextStyle(c);
  if (c->title.empty() || qd::isEmpty(frame)) {
    p.frame(frame, kGray);
    return;
  }
  const SInt16 titleLeft = SInt16(b.left + 8);
  const SInt16 titleRight = SInt16(std::min<int>(b.right, titleLeft + qd::textWidth(c->title, style)));
  const SInt16 gapLeft = SInt16(std::max<int>(b.left, titleLeft - 3));
  const SInt16 gapRight = SInt16(std::min<int>(b.right, titleRight + 3));
  const SInt16 edge = SInt16(frame.top + 1);
  // The title's band, erased so that the title drawn again stays as it was;
  // the rest of the box belongs to what it embeds.
  p.erase(Rect{b.top, gapLeft, SInt16(std::min<int>(b.bottom, b.top + qd::lineHeight(style))), gapRight});
  if (gapLeft > frame.left) p.fill(Rect{frame.top, frame.left, edge, gapLeft}, kGray);
  if (gapRight < frame.right) p.fill(Rect{frame.top, gapRight, edge, frame.right}, kGray);
  p.fill(Rect{edge, frame.left, frame.bottom, SInt16(frame.left + 1)}, kGray);
  p.fill(Rect{edge, SInt16(frame.right - 1), frame.bottom, frame.right}, kGray);
  p.fill(Rect{SInt16(frame.bottom - 1), SInt16(frame.left + 1), frame.bottom, SInt16(frame.right - 1)}, kGray);
  p.label(c->title, Rect{b.top, titleLeft, SInt16(b.top + qd::lineHeight(style)), b.right}, style, teFlushLeft,
          textColor(c));
}

// The units of the shown text before a place in the clear text: a password
// field shows one bullet for each character.
size_t shownUnits(ControlRef c, int at) {
  const size_t end = std::min(size_t(std::max(at, 0)), c->text.size());
  return c->password ? bullets(c->text.substr(0, end)).size() : end;
}

// How far a focused field's text is scrolled left: as little as keeps the
// caret within `room` pixels of the field's left edge, and never so far that
// the field's right end shows nothing.
int scrollFor(int kept, int width, int caret, int room) {
  if (width <= room) return 0;
  return std::clamp(std::clamp(kept, caret - room, caret), 0, width - room);
}

// A focused field: its text scrolled to show the caret (the selection's
// end), without the characters scrolled out of view on the left, and the
// caret when nothing is selected.
void drawFocusedText(Painter& p, ControlRef c, const std::u16string& shown, const Rect& inner,
                     const qd::TextStyle& style, const RGBColor& color) {
  const int room = std::max(0, inner.right - inner.left - 1);  // the caret's column stays inside
  const int width = qd::textWidth(shown, style);
  const int caret = qd::textWidth(std::u16string_view(shown).substr(0, shownUnits(c, c->selEnd)), style);
  c->textScroll = scrollFor(c->textScroll, width, caret, room);
  int left = inner.left - c->textScroll;
  const short just = controlJust(c);
  if (width <= room && just == teCenter)
    left = inner.left + (inner.right - inner.left - width) / 2;
  else if (width <= room && just == teFlushRight)
    left = inner.right - width;
  size_t skipped = 0;
  int visibleLeft = left;
  for (const qd::CharAdvance& ch : qd::charAdvances(shown, style)) {
    if (visibleLeft + ch.width > inner.left) break;
    visibleLeft += ch.width;
    skipped += ch.ch >= 0x10000 ? 2 : 1;
  }
  const int top = inner.top + std::max(0, (inner.bottom - inner.top - qd::lineHeight(style)) / 2);
  qd::PortState& state = p.port.state();
  const Rect saved = state.clip;
  state.clip = qd::intersect(saved, inner);
  const Point at{SInt16(top + qd::ascent(style)), SInt16(visibleLeft)};
  p.port.drawText(std::u16string_view(shown).substr(skipped), at, style, color);
  if (c->selStart == c->selEnd && !qd::isEmpty(inner)) {
    const SInt16 x = SInt16(std::clamp(left + caret, int(inner.left), inner.right - 1));
    const Rect bar{SInt16(top), x, SInt16(top + qd::lineHeight(style)), SInt16(x + 1)};
    if (!qd::isEmpty(qd::intersect(bar, inner))) p.port.drawCaret(qd::intersect(bar, inner), color);
  }
  state.clip = saved;
}

void drawEditText(Painter& p, ControlRef c) {
  p.erase(c->bounds);
  const bool focused = c->window && c->window->focus == c;
  p.frame(c->bounds, focused ? kHighlight : kGray);
  Rect inner = c->bounds;
  InsetRect(&inner, 3, 1);
  const std::u16string shown = c->password ? bullets(c->text) : c->text;
  // A field without the focus is inactive, not unavailable: only a disabled
  // one shows its text grey.
  const RGBColor color = effectivelyEnabled(c) ? normalTextColor(c) : kGray;
  if (focused) {
    drawFocusedText(p, c, shown, inner, controlTextStyle(c), color);
    return;
  }
  c->textScroll = 0;  // shows its text's start
  p.label(shown, inner, controlTextStyle(c), controlJust(c), color);
}

void drawProgress(Painter& p, ControlRef c) {
  p.frame(c->bounds, kBlack);
  Rect inner = c->bounds;
  InsetRect(&inner, 1, 1);
  p.erase(inner);
  const double range = double(c->maximum) - double(c->minimum);
  if (range > 0) {
    const double part = (double(c->value) - double(c->minimum)) / range;
    Rect done = inner;
    done.right = SInt16(inner.left + int((inner.right - inner.left) * part));
    p.fill(done, kHighlight);
  }
}

void drawSelf(ControlRef c) {
  qd::Port& port = *c->window->port;
  port.noteControl(c);
  Painter p{port};
  const Rect& b = c->bounds;
  switch (c->kind) {
    case kControlKindPushButton:
      p.fill(b, kButtonFace);
      p.frame(b, kBlack);
      p.label(c->title, b, controlTextStyle(c), teCenter, textColor(c));
      break;
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      drawMarked(p, c);
      break;
    case kControlKindPopupButton: {
      p.fill(b, kButtonFace);
      p.frame(b, kBlack);
      const qd::TextStyle style = controlTextStyle(c);
      const Rect label{b.top, SInt16(b.left + 4), b.bottom, SInt16(b.right - 16)};
      p.label(popupText(c, style, label.right - label.left), label, style, teFlushLeft, textColor(c));
      port.state().fore = kBlack;
      const SInt16 mid = SInt16((b.top + b.bottom) / 2);
      port.paintPoly({Point{SInt16(mid - 3), SInt16(b.right - 13)}, Point{SInt16(mid - 3), SInt16(b.right - 5)},
                      Point{SInt16(mid + 3), SInt16(b.right - 9)}});
      break;
    }
    case kControlKindStaticText: {
      p.erase(b);
      const qd::TextStyle style = controlTextStyle(c);
      qd::drawLines(port, qd::layoutLines(c->text, style, b.right - b.left, true), b, controlJust(c), style,
                    textColor(c));
      break;
    }
    case kControlKindEditText:
      drawEditText(p, c);
      break;
    case kControlKindUserPane:
      if (c->drawProc) c->drawProc(c, kControlNoPart);
      break;
    case kControlKindGroupBox:
      drawGroupBox(p, c);
      break;
    case kControlKindPlacard:
      p.fill(b, kPlacardFace);
      p.frame(b, kGray);
      break;
    case kControlKindIcon:
      p.erase(b);  // an image's translucent edges would darken when drawn over themselves
      if (c->iconFile.empty() || !port.drawIcon(b, c->iconFile, c->iconName, c->iconID)) p.fill(b, kGray);
      break;
    case kControlKindChasingArrows: {
      p.frame(b, kBlack);
      Rect inner = b;
      InsetRect(&inner, 4, 4);
      p.fill(inner, kGray);
      break;
    }
    case kControlKindProgressBar:
      drawProgress(p, c);
      break;
    case kControlKindDataBrowser:
      drawBrowser(c);
      break;
    case kControlKindSeparator: {
      const bool across = (b.right - b.left) >= (b.bottom - b.top);
      const SInt16 mid = across ? SInt16((b.top + b.bottom) / 2) : SInt16((b.left + b.right) / 2);
      p.fill(across ? Rect{mid, b.left, SInt16(mid + 1), b.right} : Rect{b.top, mid, b.bottom, SInt16(mid + 1)},
             kGray);
      break;
    }
    default:  // the root and radio groups draw nothing of their own
      break;
  }
}

void drawTree(ControlRef c, const Rect* area) {
  if (!live(c) || !c->visible) return;
  Rect meet;
  if (!area || SectRect(&c->bounds, area, &meet) || c->kind == kControlKindRoot) drawSelf(c);
  for (ControlRef child : std::vector<ControlRef>(c->children)) drawTree(child, area);
}

}  // namespace

qd::TextStyle controlTextStyle(ControlRef c) {
  qd::TextStyle style{systemFont, 13, normal};
  const ControlFontStyleRec& f = c->fontStyle;
  if (f.flags & kControlUseThemeFontIDMask) {
    style = qd::themeStyle(ThemeFontID(f.font), style);
  } else if (f.flags & kControlUseFontMask) {
    switch (f.font) {
      case kControlFontBigSystemFont: style = {systemFont, 13, normal}; break;
      case kControlFontSmallSystemFont: style = {systemFont, 11, normal}; break;
      case kControlFontSmallBoldSystemFont: style = {systemFont, 11, bold}; break;
      case kControlFontViewSystemFont: style = {systemFont, 12, normal}; break;
      default: style.font = f.font >= 0 ? f.font : short(systemFont); break;
    }
  }
  if (f.flags & kControlUseSizeMask) style.size = f.size;
  if (f.flags & kControlUseFaceMask) style.face = Style(f.style);
  return style;
}

void drawControl(ControlRef control) {
  if (!live(control) || !effectivelyVisible(control) || !control->window) return;
  Busy busy;
  qd::PortScope scope(control->window->port.get());
  drawTree(control, nullptr);
}

void redraw(ControlRef control) { drawControl(control); }

void eraseAndInvalidate(ControlRef control) {
  WindowRef window = control->window;
  if (!window) return;
  {
    qd::PortScope scope(window->port.get());
    window->port->state().back = kWhite;
    window->port->eraseRect(control->bounds);
  }
  UnionRect(&window->invalid, &control->bounds, &window->invalid);
}

void repaint(WindowRef window) {
  if (!live(window) || qd::isEmpty(window->invalid)) return;
  const Rect area = window->invalid;
  window->invalid = Rect{0, 0, 0, 0};
  Busy busy;
  qd::PortScope scope(window->port.get());
  qd::PortState& state = window->port->state();
  state = qd::PortState{};
  state.clip = area;
  window->port->eraseRect(area);
  if (window->root) drawTree(window->root, &area);
}

void drawWindow(WindowRef window) {
  if (!live(window)) return;
  window->invalid = Rect{0, 0, SInt16(window->port->height()), SInt16(window->port->width())};
  repaint(window);
}

void repaintAll() {
  for (WindowRef window : windows()) repaint(window);
}

}  // namespace hitb
