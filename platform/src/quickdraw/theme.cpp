// Theme drawing: pens and text in the theme's fonts.
#include "cf/string_object.h"
#include "quickdraw/port.h"
#include "quickdraw/text.h"

namespace {

const RGBColor kHighlight{0x3800, 0x7500, 0xD700};
const RGBColor kInactiveText{0x8000, 0x8000, 0x8000};

// The white brush and -4 give white, the primary and focus highlight brushes give kHighlight, and
// any other brush gives black.
RGBColor brushColor(ThemeBrush brush) {
  switch (brush) {
    case kThemeBrushWhite:
    case -4:
      return {0xFFFF, 0xFFFF, 0xFFFF};
    case kThemeBrushPrimaryHighlightColor:
    case kThemeBrushFocusHighlight:
      return kHighlight;
    default:
      return {0, 0, 0};
  }
}

// The current port's text style, or the default style when no port is current, used for
// kThemeCurrentPortFont.
qd::TextStyle portStyle() { return qd::current() ? qd::current()->state().text : qd::TextStyle{}; }

}  // namespace

extern "C" {

OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean) {
  if (qd::current()) qd::current()->state().fore = brushColor(brush);
  return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void* context) {
  // A non-null context is rejected with paramErr; with no current port the call returns noErr
  // without drawing.
  if (!text || !box || context) return paramErr;
  qd::Port* port = qd::current();
  if (!port) return noErr;
  const qd::TextStyle style = qd::themeStyle(font, port->state().text);
  const auto lines = qd::layoutLines(cf::str::chars(text), style, box->right - box->left, wrapToWidth);
  // The inactive state draws in kInactiveText, every other state in the port's fore colour.
  const RGBColor color = state == kThemeStateInactive ? kInactiveText : port->state().fore;
  qd::drawLines(*port, lines, *box, just, style, color);
  return noErr;
}

OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID font, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline) {
  // On input ioBounds->h is the wrap width, and zero or less turns wrapping off; on output it is
  // the widest line, and the height is lineHeight times the line count, so three lines at 16 give
  // 48. The baseline is given as minus the descent.
  if (!text || !ioBounds) return paramErr;
  const qd::TextStyle style = qd::themeStyle(font, portStyle());
  const auto lines = qd::layoutLines(cf::str::chars(text), style, ioBounds->h, wrapToWidth && ioBounds->h > 0);
  int width = 0;
  for (const auto& line : lines) width = std::max(width, qd::textWidth(line, style));
  ioBounds->h = SInt16(width);
  ioBounds->v = SInt16(qd::lineHeight(style) * int(lines.size()));
  if (outBaseline) *outBaseline = SInt16(-qd::descent(style));
  return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID font, ThemeDrawState, SInt16 pixelWidthLimit,
                           TruncCode truncWhere, Boolean* truncated) {
  // The string is replaced only when it was cut, and truncated reports whether it was.
  if (!text) return paramErr;
  std::u16string units = cf::str::chars(text);
  const bool cut = qd::truncate(units, qd::themeStyle(font, portStyle()), pixelWidthLimit, truncWhere == truncMiddle);
  if (cut) {
    cf::Holder<CFStringRef> replacement(cf::str::fromUnits(std::move(units)));
    CFStringReplaceAll(text, replacement.get());
  }
  if (truncated) *truncated = cut;
  return noErr;
}

}  // extern "C"
