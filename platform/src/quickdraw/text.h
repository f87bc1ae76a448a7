// Text measuring, decoding and line layout shared by QuickDraw, the theme
// calls and the controls (metrics: platform/textmetrics.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quickdraw/port.h"

namespace qd {

// Byte text of the system encoding as UTF-16: UTF-8, or, when the bytes are
// not valid UTF-8, Mac OS Roman.
std::u16string decodeBytes(std::string_view bytes);
std::string toUTF8(std::u16string_view units);

// One character of a text and its advance in the metrics; drawing places
// each glyph at the sum of the advances before it, so what is measured is
// what is drawn.
struct CharAdvance {
  char32_t ch;
  int width;
};
// A surrogate pair is one character; an unpaired surrogate counts as one.
std::vector<CharAdvance> charAdvances(std::u16string_view text, const TextStyle& style);
// The sum of the advances.
int textWidth(std::u16string_view text, const TextStyle& style);
int ascent(const TextStyle& style);
int descent(const TextStyle& style);
inline int lineHeight(const TextStyle& style) { return ascent(style) + descent(style); }

// The style a theme font stands for; kThemeCurrentPortFont gives `port`.
TextStyle themeStyle(ThemeFontID font, const TextStyle& port);

// Breaks text into lines no wider than `width` (when wrapping): at line
// breaks (CR, LF), then between words, a word wider than the line at a
// character.
std::vector<std::u16string> layoutLines(std::u16string_view text, const TextStyle& style, int width, bool wrap);

// Draws lines of text top-down in the box with the justification
// (teCenter, teFlushRight, else left) in the port's current clip, clipped
// to the box.
void drawLines(Port& port, const std::vector<std::u16string>& lines, const Rect& box, short just,
               const TextStyle& style, const RGBColor& color);

// Cuts text to fit `width`, with an ellipsis at the end or the middle.
// Returns whether it was cut.
bool truncate(std::u16string& text, const TextStyle& style, int width, bool middle);

}  // namespace qd
