/*
 * Converts byte text to UTF-16, measures it per character with the metrics' widths, and lays it
 * out for drawing. layoutLines splits text at CR and LF and optionally wraps words, drawLines
 * draws the lines through Port::drawText, and truncate shortens text with an ellipsis. Every width
 * comes from charAdvances, the same advances Port::drawText places glyphs at, so layout and
 * drawing agree.
 */
#include "quickdraw/text.h"

#include <algorithm>

#include "cf/encoding.h"

namespace qd {

std::u16string decodeBytes(std::string_view bytes) {
  std::u16string units;
  if (cf::text::fromUTF8(bytes, units)) return units;
  // Cleared before the fallback so only the Mac OS Roman result is returned.
  units.clear();
  cf::text::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kCFStringEncodingMacRoman, false,
                   units);
  return units;
}

std::string toUTF8(std::u16string_view units) { return cf::text::toUTF8(units); }

std::vector<CharAdvance> charAdvances(std::u16string_view text, const TextStyle& style) {
  const bool isBold = (style.face & bold) != 0;
  std::vector<CharAdvance> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    // A high surrogate followed by a low one becomes one code point and consumes both units, e.g.
    // 0xD83D 0xDE00 gives U+1F600; an unpaired surrogate stays as its own character.
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
    out.push_back(CharAdvance{ch, textmetrics::charWidth(ch, style.size, isBold)});
  }
  return out;
}

int textWidth(std::u16string_view text, const TextStyle& style) {
  int width = 0;
  for (const CharAdvance& c : charAdvances(text, style)) width += c.width;
  return width;
}

int ascent(const TextStyle& style) { return textmetrics::ascent(style.size); }
int descent(const TextStyle& style) { return textmetrics::descent(style.size); }

TextStyle themeStyle(ThemeFontID font, const TextStyle& port) {
  switch (font) {
    case kThemeSmallSystemFont: return {systemFont, 11, normal};
    case kThemeSmallEmphasizedSystemFont: return {systemFont, 11, bold};
    case kThemeViewsFont: return {systemFont, 12, normal};
    case kThemeEmphasizedSystemFont: return {systemFont, 13, bold};
    case kThemeApplicationFont: return {applFont, 13, normal};
    case kThemeLabelFont: return {systemFont, 10, normal};
    case kThemeCurrentPortFont: return port;
    // Unknown theme fonts fall back to the 13-point system font.
    default: return {systemFont, 13, normal};
  }
}

namespace {

bool isBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Splits one paragraph (no line breaks) into lines no wider than width.
void wrapParagraph(std::u16string_view para, const TextStyle& style, int width, std::vector<std::u16string>& out) {
  std::u16string line;
  size_t i = 0;
  while (i < para.size()) {
    // Words are split at single spaces, so two spaces in a row give an empty word; each word joins
    // the line while the joined line fits, otherwise the line is emitted and the word starts the
    // next one.
    size_t end = para.find(u' ', i);
    if (end == std::u16string_view::npos) end = para.size();
    std::u16string word(para.substr(i, end - i));
    std::u16string candidate = line.empty() ? word : line + u' ' + word;
    if (textWidth(candidate, style) <= width) {
      line = std::move(candidate);
    } else {
      if (!line.empty()) out.push_back(std::move(line));
      line.clear();
      // A word too wide for a line of its own is cut between characters.
      while (textWidth(word, style) > width && word.size() > 1) {
        size_t fit = 1;
        while (fit < word.size() && textWidth(std::u16string_view(word).substr(0, fit + 1), style) <= width) ++fit;
        out.push_back(word.substr(0, fit));
        word.erase(0, fit);
      }
      line = std::move(word);
    }
    i = end + 1;
  }
  // The last line is always pushed, so an empty paragraph still gives one empty line.
  out.push_back(std::move(line));
}

}  // namespace

// Each paragraph gives at least one line, so "a" CR CR "b" gives three lines, the middle one
// empty; wrapping uses a width of at least 1, and without wrapping each paragraph is one line.
std::vector<std::u16string> layoutLines(std::u16string_view text, const TextStyle& style, int width, bool wrap) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < text.size() && !isBreak(text[end])) ++end;
    std::u16string_view para = text.substr(start, end - start);
    if (wrap)
      wrapParagraph(para, style, std::max(width, 1), lines);
    else
      lines.emplace_back(para);
    if (end >= text.size()) break;
    // CR LF counts as one break.
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
  return lines;
}

// The clip is narrowed to the box while drawing and restored afterwards; the first baseline is the
// box top plus the ascent and each line sits lineHeight lower. Centred lines start half the spare
// width in, so a 40-pixel line in a 100-pixel box starts 30 in; lines below the box are clipped
// away.
void drawLines(Port& port, const std::vector<std::u16string>& lines, const Rect& box, short just,
               const TextStyle& style, const RGBColor& color) {
  const Rect saved = port.state().clip;
  port.state().clip = intersect(saved, box);
  int baseline = box.top + ascent(style);
  for (const auto& line : lines) {
    const int width = textWidth(line, style);
    int left = box.left;
    if (just == teCenter)
      left = box.left + (box.right - box.left - width) / 2;
    else if (just == teFlushRight)
      left = box.right - width;
    port.drawText(line, Point{SInt16(baseline), SInt16(left)}, style, color);
    baseline += lineHeight(style);
  }
  port.state().clip = saved;
}

// At the end, units are dropped until the rest plus the ellipsis fits, and a dangling high
// surrogate goes too so no half pair remains; if nothing fits, only the ellipsis is left. In the
// middle, the text is split in half and units are taken from the tail's front while it is at least
// as long as the head, otherwise from the head's end.
bool truncate(std::u16string& text, const TextStyle& style, int width, bool middle) {
  if (textWidth(text, style) <= width) return false;
  const std::u16string ellipsis = u"\u2026";
  if (!middle) {
    std::u16string kept = text;
    while (!kept.empty() && textWidth(kept + ellipsis, style) > width) kept.pop_back();
    if (!kept.empty() && kept.back() >= 0xD800 && kept.back() <= 0xDBFF) kept.pop_back();
    text = kept + ellipsis;
    return true;
  }
  std::u16string head = text.substr(0, text.size() / 2), tail = text.substr(text.size() / 2);
  while ((!head.empty() || !tail.empty()) && textWidth(head + ellipsis + tail, style) > width) {
    if (tail.size() >= head.size() && !tail.empty())
      tail.erase(0, 1);
    else
      head.pop_back();
  }
  text = head + ellipsis + tail;
  return true;
}

}  // namespace qd
