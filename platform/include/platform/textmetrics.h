// Deterministic text metrics of the headless platform.
//
// Every font family measures alike, so that geometry computed from text
// (button widths, row heights, truncation) is the same on every machine,
// whatever fonts are installed. Glyphs are rendered with whatever font cairo
// finds, but never measured with it: each glyph is drawn at the advances
// below, narrowed to its own advance when the font's glyph is wider, so a
// text drawn covers exactly the width it measures.
//
// - Size 0 stands for the default size, 12.
// - At size s: ascent = round(12 s / 13), descent = round(4 s / 13),
//   leading 0, widMax = round(13 s / 13). The system font at size 13 thus has
//   ascent 12, descent 4 and leading 0; at size 11, ascent 10 and descent 3.
// - Each character has a width at size 13 from the table below; at size s
//   it is round(w13 * s / 13) pixels (rounding halves up). Bold adds one
//   pixel to every character whose width is not 0.
// - Characters 0x20-0x7E use the table; the other characters below 0x80
//   (NUL included) draw the 5-pixel missing-glyph box; every character from
//   0x80 on is kNonAsciiWidth13 wide (a surrogate pair is one character).
// - Byte text (QuickDraw calls) is in the system encoding, UTF-8; bytes that
//   are not valid UTF-8 are read as Mac OS Roman, one character per byte.
#pragma once

#include <cstdint>

namespace textmetrics {

constexpr int kDefaultSize = 12;
constexpr int kMissingGlyphWidth13 = 5;
constexpr int kNonAsciiWidth13 = 9;

// Widths at size 13 of the characters 0x20-0x7E, in order from the space.
constexpr uint8_t kPrintableWidth13[95] = {
    4,  4,  6,  9,  8,  11, 10, 3,  5, 5, 7, 9,  4,  5,  4, 6,   // ' ' to '/'
    8,  8,  8,  8,  8,  8,  8,  8,  8, 8,                        // '0' to '9'
    4,  4,  9,  9,  9,  7,  12,                                  // ':' to '@'
    9,  8,  9,  10, 7,  7,  10, 10, 4, 6, 8, 7,  12, 10, 11, 8,  // 'A' to 'P'
    11, 8,  8,  8,  10, 9,  13, 8,  8, 8,                        // 'Q' to 'Z'
    5,  6,  5,  9,  7,  6,                                       // '[' to '`'
    7,  8,  7,  8,  7,  5,  8,  8,  3, 3, 7, 3,  12, 8,  8,  8,  // 'a' to 'p'
    8,  5,  6,  5,  8,  7,  10, 7,  7, 7,                        // 'q' to 'z'
    6,  4,  6,  9,                                               // '{' to '~'
};

constexpr int width13(uint32_t ch) {
  if (ch >= 0x20 && ch <= 0x7E) return kPrintableWidth13[ch - 0x20];
  if (ch < 0x80) return kMissingGlyphWidth13;
  return kNonAsciiWidth13;
}

constexpr int scaled(int value13, int size) { return (2 * value13 * size + 13) / 26; }
constexpr int effectiveSize(int size) { return size <= 0 ? kDefaultSize : size; }

constexpr int charWidth(uint32_t ch, int size, bool bold) {
  int w = scaled(width13(ch), effectiveSize(size));
  return (bold && w > 0) ? w + 1 : w;
}

constexpr int ascent(int size) { return scaled(12, effectiveSize(size)); }
constexpr int descent(int size) { return scaled(4, effectiveSize(size)); }
constexpr int widMax(int size) { return scaled(13, effectiveSize(size)); }

static_assert(ascent(13) == 12 && descent(13) == 4);
static_assert(charWidth('M', 13, false) == 12);

}  // namespace textmetrics
