/*
 * Turns a headless window into text for the file saved beside its picture: one line for the
 * window, one per control and one per recorded drawing call, with rectangles, points, colours,
 * four-character codes and strings each written in a fixed form. DrawnSinceSnapshot keeps, per
 * window, what was drawn but not yet written. Clear folds the unwritten tail of the display list
 * into the kept items before the list is wiped. Write joins the kept items with the list's current
 * tail, passes them to DescribeWindow and marks the whole current list as written. The two share
 * each window's written count, so every clear of a window's list must go through Clear for the
 * text to miss nothing.
 */
#include "displaylist.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace pdehost {
namespace {

// Wraps the text in double quotes, putting a backslash before each quote and backslash and writing
// control bytes and DEL as \xNN, so a newline comes out as \x0a. Bytes 0x80 and up pass unchanged,
// so UTF-8 text stays readable.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Four characters plus the terminator; the longest escape, \x7f, fits exactly.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Reads the bytes from the high one down; space and any unprintable byte become '_', so 0x41424300
// prints as ABC_.
std::string code(OSType value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(value >> shift & 0xFF);
    out += (c > 0x20 && c < 0x7F) ? c : '_';
  }
  return out;
}

std::string rect(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::string point(Point p) { return std::to_string(p.h) + "," + std::to_string(p.v); }

// Keeps the high byte of each 16-bit channel: red 0xFFFF, green 0x8000 and blue 0 give #ff8000.
std::string colour(const RGBColor& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
  return text;
}

std::string pen(const headless::DisplayItem& item) {
  return " pen=" + std::to_string(item.pen.h) + "x" + std::to_string(item.pen.v);
}

// "SIGN/id", or the id alone for a control without a signature.
std::string id(const ControlID& id) {
  return (id.signature ? code(id.signature) + "/" : std::string()) + std::to_string(id.id);
}

void describeControl(const headless::ControlState& c, std::ostream& out) {
  out << "control kind=" << code(c.kind.kind) << " id=" << id(c.id) << " bounds=" << rect(c.bounds)
      << " visible=" << c.visible << " enabled=" << c.enabled << " active=" << c.active << " value=" << c.value
      << " depth=" << c.depth << " title=" << quoted(c.title);
  // A password field's text is never written, nor is an empty text.
  if (!c.password && !c.text.empty()) out << " text=" << quoted(c.text);
  out << "\n";
}

void describeItem(const headless::DisplayItem& item, std::ostream& out) {
  switch (item.op) {
    case headless::DisplayOp::EraseRect:
      out << "erase rect=" << rect(item.rect) << " color=" << colour(item.color) << "\n";
      break;
    case headless::DisplayOp::FrameRect:
      out << "frame rect=" << rect(item.rect) << " color=" << colour(item.color) << pen(item) << "\n";
      break;
    case headless::DisplayOp::PaintRect:
      out << "paint rect=" << rect(item.rect) << " color=" << colour(item.color) << "\n";
      break;
    // Point's fields are v then h, so Point{top, left} is the start at h=left, v=top, and point()
    // prints it as left,top.
    case headless::DisplayOp::Line:
      // A line's rect runs from its start to its end point.
      out << "line from=" << point(Point{item.rect.top, item.rect.left})
          << " to=" << point(Point{item.rect.bottom, item.rect.right}) << " color=" << colour(item.color)
          << pen(item) << "\n";
      break;
    case headless::DisplayOp::PaintPoly:
      out << "poly color=" << colour(item.color) << " points=";
      // The points are separated by single spaces, with none before the first.
      for (size_t i = 0; i < item.points.size(); ++i) out << (i ? " " : "") << point(item.points[i]);
      out << "\n";
      break;
    case headless::DisplayOp::Text:
      out << "text rect=" << rect(item.rect) << " color=" << colour(item.color) << " size=" << item.size
          << " face=" << int(item.face) << " text=" << quoted(item.text) << "\n";
      break;
    case headless::DisplayOp::Control:
      out << "draw id=" << id(item.id) << " bounds=" << rect(item.rect) << "\n";
      break;
    case headless::DisplayOp::Icon:
      out << "icon rect=" << rect(item.rect) << " icon=" << item.icon << " image=" << quoted(item.text) << "\n";
      break;
    case headless::DisplayOp::Caret:
      out << "caret rect=" << rect(item.rect) << " color=" << colour(item.color) << "\n";
      break;
  }
}

}  // namespace

// Moves the list's entries past the written count into the kept items, then wipes the list;
// written drops to 0 because later entries start the list afresh. With written 3 and 5 entries,
// entries 3 and 4 are kept; the min keeps a count larger than the list from indexing past its end.
void DrawnSinceSnapshot::Clear(WindowRef window) {
  const std::vector<headless::DisplayItem>& list = headless::DisplayList(window);
  Kept& kept = mKept[window];
  kept.items.insert(kept.items.end(), list.begin() + std::min(kept.written, list.size()), list.end());
  kept.written = 0;
  headless::ClearDisplayList(window);
}

bool DrawnSinceSnapshot::Write(WindowRef window, const std::string& path) {
  // A window gone since its last text takes what it kept with it.
  const std::vector<WindowRef> open = headless::Windows();
  std::erase_if(mKept, [&](const auto& entry) { return std::find(open.begin(), open.end(), entry.first) == open.end(); });
  const std::vector<headless::DisplayItem>& list = headless::DisplayList(window);
  Kept& kept = mKept[window];
  // The kept items come first, then the entries added since the last write or clear; written
  // becomes the full list size, so the next Write starts after them.
  std::vector<headless::DisplayItem> drawn = std::move(kept.items);
  drawn.insert(drawn.end(), list.begin() + std::min(kept.written, list.size()), list.end());
  kept.items.clear();
  kept.written = list.size();
  // Any earlier text at the path is replaced. Checking the stream after close also catches a
  // failure while flushing.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << DescribeWindow(window, drawn);
  file.close();
  return bool(file);
}

std::string DisplayListPath(const std::string& pngPath) {
  const std::string extension = ".png";
  // Only a lowercase .png after at least one other character is replaced: a.png gives a.txt, while
  // a.PNG gives a.PNG.txt and .png gives .png.txt.
  if (pngPath.size() > extension.size() && pngPath.compare(pngPath.size() - extension.size(), extension.size(), extension) == 0)
    return pngPath.substr(0, pngPath.size() - extension.size()) + ".txt";
  return pngPath + ".txt";
}

std::string DescribeWindow(WindowRef window, const std::vector<headless::DisplayItem>& drawn) {
  std::ostringstream out;
  Rect bounds{};
  // The size is the width and height of the content region; bounds starts zeroed.
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  out << "window name=" << quoted(headless::WindowName(window)) << " title=" << quoted(headless::WindowTitle(window))
      << " size=" << bounds.right - bounds.left << "x" << bounds.bottom - bounds.top << "\n";
  for (const headless::ControlState& c : headless::Controls(window)) describeControl(c, out);
  out << "drawn since the last snapshot:\n";
  for (const headless::DisplayItem& item : drawn) describeItem(item, out);
  return out.str();
}

}  // namespace pdehost
