// A window's controls and what was drawn in it, and checks of its geometry
// as a user sees it: controls inside the window and apart from one another,
// every text inside its control and none shown twice, and a flow diagram
// whose paths run without a break from their sources into the box they end
// in. A window comes from the text pdehost writes beside a picture
// (--display-list; several texts of one window in a row give all it drew)
// or from the headless platform directly (FromHeadless).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"

namespace geometry {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int h, int v) const { return h >= left && h < right && v >= top && v < bottom; }
  bool meets(const Box& o) const {
    return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
  }
  bool holds(const Box& o) const { return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom; }
  Box grown(int by) const { return Box{left - by, top - by, right + by, bottom + by}; }
  std::string str() const {
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom);
  }
};

struct Pt {
  int h = 0, v = 0;
};

// A control as the text describes it: kind and id as four characters
// ("cbox", "PGMA/208"), the ids of its embedders.
struct Control {
  std::string kind, id;
  Box bounds;
  bool visible = false, enabled = false;
  int depth = 0;
  std::string title, text;
  int parent = -1;  // the index of the control it is embedded in (-1 for the root's children)
};

// One drawing call; `owner` is the id of the control being drawn ("" for
// none), `color` is rrggbb.
struct Item {
  enum Op { Erase, Frame, Paint, Line, Poly, Text, Draw } op = Paint;
  Box box;
  uint32_t color = 0;
  std::vector<Pt> points;
  std::string text, owner;
  std::string drawing;  // the owner's id and bounds as it was drawn ("id@l,t,r,b")
};

struct Window {
  std::string name;
  int width = 0, height = 0;
  std::vector<Control> controls;
  std::vector<Item> drawn;
  const Control* find(const std::string& id) const {
    for (const Control& c : controls)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// ---- Reading ---------------------------------------------------------------

inline std::string fieldOf(const std::string& line, const std::string& key) {
  const std::string at = " " + key + "=";
  size_t start = line.find(at);
  if (start == std::string::npos) return {};
  start += at.size();
  if (line[start] == '"') {
    std::string out;
    for (size_t i = start + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        if (line[i + 1] == 'x' && i + 3 < line.size()) {
          out += char(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 3;
        } else {
          out += line[++i];
        }
        continue;
      }
      out += line[i];
    }
    return out;
  }
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::vector<int> numbersOf(const std::string& text) {
  std::vector<int> out;
  std::string number;
  for (char c : text + ",") {
    if (c == '-' || (c >= '0' && c <= '9')) {
      number += c;
    } else if (!number.empty()) {
      out.push_back(std::atoi(number.c_str()));
      number.clear();
    }
  }
  return out;
}

inline Box boxOf(const std::string& text) {
  const std::vector<int> n = numbersOf(text);
  return n.size() == 4 ? Box{n[0], n[1], n[2], n[3]} : Box{};
}

// Adds one text pdehost wrote to the window: the controls as they stand
// now, and what was drawn since the text before.
inline bool AddText(const std::string& text, Window& window) {
  std::istringstream in(text);
  std::string line;
  bool drawn = false;
  std::string owner, drawing;
  std::vector<std::pair<int, int>> embedders;  // depth, index
  window.controls.clear();
  while (std::getline(in, line)) {
    if (line.rfind("window ", 0) == 0) {
      window.name = fieldOf(line, "name");
      const std::vector<int> size = numbersOf(fieldOf(line, "size"));
      if (size.size() != 2) return false;
      window.width = size[0];
      window.height = size[1];
    } else if (line.rfind("control ", 0) == 0) {
      Control c;
      c.kind = fieldOf(line, "kind");
      c.id = fieldOf(line, "id");
      c.bounds = boxOf(fieldOf(line, "bounds"));
      c.visible = fieldOf(line, "visible") == "1";
      c.enabled = fieldOf(line, "enabled") == "1";
      c.depth = std::atoi(fieldOf(line, "depth").c_str());
      c.title = fieldOf(line, "title");
      c.text = fieldOf(line, "text");
      while (!embedders.empty() && embedders.back().first >= c.depth) embedders.pop_back();
      c.parent = embedders.size() > 1 ? embedders.back().second : -1;
      embedders.push_back({c.depth, int(window.controls.size())});
      window.controls.push_back(c);
    } else if (line == "drawn since the last snapshot:") {
      drawn = true;
    } else if (drawn) {
      Item item;
      const std::string op = line.substr(0, line.find(' '));
      const std::string color = fieldOf(line, "color");
      item.color = color.size() == 7 ? uint32_t(std::strtoul(color.c_str() + 1, nullptr, 16)) : 0;
      if (op == "draw") {
        item.op = Item::Draw;
        owner = fieldOf(line, "id");
        item.box = boxOf(fieldOf(line, "bounds"));
        drawing = owner + "@" + item.box.str();
      } else if (op == "erase" || op == "frame" || op == "paint" || op == "text") {
        item.op = op == "erase" ? Item::Erase : op == "frame" ? Item::Frame : op == "paint" ? Item::Paint : Item::Text;
        item.box = boxOf(fieldOf(line, "rect"));
        item.text = fieldOf(line, "text");
      } else if (op == "poly") {
        item.op = Item::Poly;
        const std::vector<int> n = numbersOf(line.substr(line.find("points=") + 7));
        for (size_t i = 0; i + 1 < n.size(); i += 2) item.points.push_back({n[i], n[i + 1]});
      } else if (op == "line") {
        item.op = Item::Line;
      } else {
        continue;
      }
      item.owner = owner;
      item.drawing = drawing;
      window.drawn.push_back(item);
    }
  }
  return window.width > 0;
}

inline std::string code(OSType value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(value >> shift & 0xFF);
    out += (c > 0x20 && c < 0x7F) ? c : '_';
  }
  return out;
}

inline std::string idOf(const ControlID& id) {
  return (id.signature ? code(id.signature) + "/" : std::string()) + std::to_string(id.id);
}

inline uint32_t rgbOf(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

// The window as the headless platform holds it, with all its display list.
inline Window FromHeadless(WindowRef w) {
  Window window;
  window.name = headless::WindowName(w);
  Rect bounds{};
  GetWindowBounds(w, kWindowContentRgn, &bounds);
  window.width = bounds.right - bounds.left;
  window.height = bounds.bottom - bounds.top;
  std::map<ControlRef, int> index;
  for (const headless::ControlState& s : headless::Controls(w)) {
    Control c;
    ControlKind kind = s.kind;
    c.kind = code(kind.kind);
    c.id = idOf(s.id);
    c.bounds = Box{s.bounds.left, s.bounds.top, s.bounds.right, s.bounds.bottom};
    c.visible = s.visible;
    c.enabled = s.enabled;
    c.depth = s.depth;
    c.title = s.title;
    c.text = s.password ? std::string() : s.text;
    c.parent = s.depth > 1 && index.count(s.parent) ? index[s.parent] : -1;
    index[s.control] = int(window.controls.size());
    window.controls.push_back(c);
  }
  std::string owner, drawing;
  for (const headless::DisplayItem& d : headless::DisplayList(w)) {
    Item item;
    item.box = Box{d.rect.left, d.rect.top, d.rect.right, d.rect.bottom};
    item.color = rgbOf(d.color);
    item.text = d.text;
    switch (d.op) {
      case headless::DisplayOp::EraseRect: item.op = Item::Erase; break;
      case headless::DisplayOp::FrameRect: item.op = Item::Frame; break;
      case headless::DisplayOp::PaintRect: item.op = Item::Paint; break;
      case headless::DisplayOp::Line: item.op = Item::Line; break;
      case headless::DisplayOp::PaintPoly: item.op = Item::Poly; break;
      case headless::DisplayOp::Text: item.op = Item::Text; break;
      case headless::DisplayOp::Control:
        item.op = Item::Draw;
        owner = idOf(d.id);
        drawing = owner + "@" + item.box.str();
        break;
      case headless::DisplayOp::Icon:
        continue;  // as the text's icon lines: no dialog checked here shows one
      case headless::DisplayOp::Caret:
        continue;  // as the text's caret lines: a bar, not a shape of the layout
    }
    for (const Point& p : d.points) item.points.push_back({p.h, p.v});
    item.owner = owner;
    item.drawing = drawing;
    window.drawn.push_back(item);
  }
  return window;
}

// ---- The layout ------------------------------------------------------------

// Controls that are places for others rather than things shown: the root
// and user panes (a flow diagram's lines are checked as drawings).
inline bool IsShown(const Control& c) { return c.visible && c.kind != "root" && c.kind != "upan"; }

inline bool Embeds(const Window& w, size_t outer, size_t inner) {
  for (int c = w.controls[inner].parent; c >= 0; c = w.controls[size_t(c)].parent)
    if (size_t(c) == outer) return true;
  return false;
}

// Every shown control inside the window and none on top of another (a
// control and those embedded in it aside).
inline std::vector<std::string> PlacementFaults(const Window& w) {
  std::vector<std::string> faults;
  const Box window{0, 0, w.width, w.height};
  std::vector<size_t> shown;
  for (size_t i = 0; i < w.controls.size(); ++i)
    if (IsShown(w.controls[i])) shown.push_back(i);
  for (size_t i = 0; i < shown.size(); ++i) {
    const Control& a = w.controls[shown[i]];
    if (!window.holds(a.bounds)) faults.push_back(a.id + " " + a.bounds.str() + " outside the window");
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Control& b = w.controls[shown[j]];
      if (a.bounds.meets(b.bounds) && !Embeds(w, shown[i], shown[j]) && !Embeds(w, shown[j], shown[i]))
        faults.push_back(a.id + " " + a.bounds.str() + " overlaps " + b.id + " " + b.bounds.str());
    }
  }
  return faults;
}

inline std::string DrawingOf(const Control& c) { return c.id + "@" + c.bounds.str(); }

// The last drawing of each control where it was drawn (DrawingOf): its
// items after its own Draw marker up to the next marker.
inline std::map<std::string, std::vector<const Item*>> LastDrawings(const Window& w) {
  std::map<std::string, std::vector<const Item*>> out;
  for (const Item& item : w.drawn) {
    if (item.op == Item::Draw) out[item.drawing].clear();
    if (!item.drawing.empty()) out[item.drawing].push_back(&item);
  }
  return out;
}

inline std::string Label(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Each text a shown control last drew lies inside it (for check boxes and
// radio buttons, right of their mark; for pop-ups, within their margins,
// left of their arrow), and no label is shown twice.
inline std::vector<std::string> TextFaults(const Window& w) {
  std::vector<std::string> faults;
  const auto drawings = LastDrawings(w);
  std::map<std::string, std::string> labels;
  for (const Control& c : w.controls) {
    if (!IsShown(c)) continue;
    Box area = c.bounds;
    if (c.kind == "cbox" || c.kind == "rdio") area.left += 18;
    if (c.kind == "popb") area.left += 4, area.right -= 16;
    auto found = drawings.find(DrawingOf(c));
    if (found != drawings.end())
      for (const Item* item : found->second)
        if (item->op == Item::Text && !item->text.empty() && !area.holds(item->box))
          faults.push_back(c.id + " " + area.str() + ": \"" + item->text + "\" " + item->box.str() + " does not fit");
    const std::string shown = c.kind == "stxt" ? c.text : c.kind == "popb" ? std::string() : c.title;
    const std::string label = Label(shown);
    if (label.empty()) continue;
    if (labels.count(label)) faults.push_back("\"" + shown + "\" shown twice: " + labels[label] + " and " + c.id);
    labels[label] = c.id;
  }
  return faults;
}

// ---- The flow diagram --------------------------------------------------------

// The diagram's panes are the controls whose id begins with `lines`; a path
// is what they painted in `ink`. Its sources and the box it ends in are
// controls like any other.
struct Diagram {
  std::string lines = "Line/";
  uint32_t ink = 0x3875d7;
  int gap = 4;  // a line starts at most this far from the control it leaves
};

struct Arrow {
  std::string pane;
  Pt tip;
  int dh = 0, dv = 0;  // the direction it points
  std::vector<Pt> points;
  std::string landing;  // the control or pane its tip lands on
};

// Pixels of the window: which painted item of the diagram each one shows
// (0: none); items are numbered from 1 in `shapes`.
struct InkMap {
  int width = 0, height = 0;
  std::vector<int> owner;
  struct Shape {
    std::string pane;
    const Item* item;
  };
  std::vector<Shape> shapes{Shape{"", nullptr}};
  int at(int h, int v) const { return h >= 0 && v >= 0 && h < width && v < height ? owner[size_t(v * width + h)] : 0; }
};

inline bool InsidePolygon(const std::vector<Pt>& p, double h, double v) {
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].v > v) != (p[j].v > v) && h < double(p[j].h - p[i].h) * (v - p[i].v) / double(p[j].v - p[i].v) + p[i].h)
      inside = !inside;
  }
  return inside;
}

template <typename F>
void ForEachPixel(const Item& item, F f) {
  if (item.op == Item::Poly) {
    Box b{item.points.front().h, item.points.front().v, item.points.front().h, item.points.front().v};
    for (const Pt& p : item.points) {
      b.left = std::min(b.left, p.h), b.top = std::min(b.top, p.v);
      b.right = std::max(b.right, p.h), b.bottom = std::max(b.bottom, p.v);
    }
    for (int v = b.top; v < b.bottom; ++v)
      for (int h = b.left; h < b.right; ++h)
        if (InsidePolygon(item.points, h + 0.5, v + 0.5)) f(h, v);
    return;
  }
  const Box& b = item.box;
  if (item.op == Item::Frame) {
    for (int h = b.left; h < b.right; ++h) f(h, b.top), f(h, b.bottom - 1);
    for (int v = b.top; v < b.bottom; ++v) f(b.left, v), f(b.right - 1, v);
    return;
  }
  for (int v = b.top; v < b.bottom; ++v)
    for (int h = b.left; h < b.right; ++h) f(h, v);
}

// Replays every drawing call: the diagram's panes paint their paths in ink
// (or white them out), anything else drawn over them covers them.
inline InkMap Replay(const Window& w, const Diagram& d) {
  InkMap map;
  map.width = w.width;
  map.height = w.height;
  map.owner.assign(size_t(w.width * w.height), 0);
  for (const Item& item : w.drawn) {
    if (item.op == Item::Draw || item.op == Item::Line || (item.op == Item::Poly && item.points.size() < 3)) continue;
    const bool pane = item.owner.rfind(d.lines, 0) == 0;
    // The texts of the diagram's panes are captions, not paths.
    if (pane && item.op == Item::Text) continue;
    int shape = 0;
    if (pane && item.color == d.ink && (item.op == Item::Paint || item.op == Item::Poly)) {
      map.shapes.push_back({item.owner, &item});
      shape = int(map.shapes.size() - 1);
    }
    ForEachPixel(item, [&](int h, int v) {
      if (h >= 0 && v >= 0 && h < map.width && v < map.height) map.owner[size_t(v * map.width + h)] = shape;
    });
  }
  return map;
}

// An arrow's tip is the one corner whose two edges both run aslant.
inline bool ArrowOf(const Item& item, Arrow& arrow) {
  std::vector<Pt> p = item.points;
  if (p.size() > 3 && p.front().h == p.back().h && p.front().v == p.back().v) p.pop_back();
  if (p.size() != 7) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[(i + p.size() - 1) % p.size()];
    const Pt& b = p[i];
    const Pt& c = p[(i + 1) % p.size()];
    const bool aslant = a.h != b.h && a.v != b.v && c.h != b.h && c.v != b.v;
    if (!aslant) continue;
    arrow.tip = b;
    const int mh = (a.h + c.h) / 2 - b.h, mv = (a.v + c.v) / 2 - b.v;
    arrow.dh = mh < 0 ? 1 : mh > 0 ? -1 : 0;
    arrow.dv = mv < 0 ? 1 : mv > 0 ? -1 : 0;
    if (std::abs(mh) > std::abs(mv)) arrow.dv = 0; else arrow.dh = 0;
    arrow.points = item.points;
    return true;
  }
  return false;
}

// The region a control shows: a group box's frame begins 8 pixels below
// its top.
inline Box Shown(const Control& c) {
  Box b = c.bounds;
  if (c.kind == "grpb") b.top += 8;
  return b;
}

// Where an arrow's tip lands: on the edge of a shown control facing it, or
// on another shape of the diagram. Empty when on nothing.
inline std::string Landing(const Window& w, const InkMap& map, const Arrow& a, int self) {
  for (const Control& c : w.controls) {
    if (!IsShown(c)) continue;
    const Box b = Shown(c);
    const bool across = a.dh != 0 ? (a.tip.v >= b.top && a.tip.v < b.bottom) : (a.tip.h >= b.left && a.tip.h < b.right);
    if (!across) continue;
    if ((a.dh > 0 && a.tip.h == b.left) || (a.dh < 0 && a.tip.h == b.right) || (a.dv > 0 && a.tip.v == b.top) ||
        (a.dv < 0 && a.tip.v == b.bottom))
      return c.id;
  }
  // The pixel in front of the tip.
  const int h = a.dh < 0 ? a.tip.h - 1 : a.tip.h, v = a.dv < 0 ? a.tip.v - 1 : a.tip.v;
  const int other = map.at(h, v);
  if (other && other != self) return map.shapes[size_t(other)].pane;
  return {};
}

// The shown controls a path may come from, go through or end in: all but
// the diagram's panes.
inline std::vector<const Control*> Stations(const Window& w, const Diagram& d) {
  std::vector<const Control*> out;
  for (const Control& c : w.controls)
    if (IsShown(c) && c.id.rfind(d.lines, 0) != 0) out.push_back(&c);
  return out;
}

// f(control, h, v) for each pixel of the path within `gap` and a pixel of
// one of the controls, or on it.
template <typename F>
void ForEachPathPixelNear(const InkMap& map, const std::vector<const Control*>& controls, int gap, F f) {
  for (const Control* c : controls) {
    const Box near = Shown(*c).grown(gap + 1);
    for (int v = std::max(near.top, 0); v < std::min(near.bottom, map.height); ++v)
      for (int h = std::max(near.left, 0); h < std::min(near.right, map.width); ++h)
        if (map.at(h, v)) f(*c, h, v);
  }
}

// The ids of the controls the path (what is painted in ink) reaches: those
// it leaves, goes through or ends in.
inline std::set<std::string> PathReaches(const Window& w, const Diagram& d = {}) {
  std::set<std::string> out;
  ForEachPathPixelNear(Replay(w, d), Stations(w, d), d.gap, [&](const Control& c, int, int) { out.insert(c.id); });
  return out;
}

// The path's faults: every pane shown was painted where it is now; every
// arrow's tip lands on a control's frame or on the next line, never head
// to head with an arrow going the same way; every line's ends meet another
// shape or lie at most `gap` from a control; every piece of the path
// touches two controls (where it comes from and where it goes) and runs
// over none.
inline std::vector<std::string> FlowFaults(const Window& w, const Diagram& d = {}) {
  std::vector<std::string> faults;
  const InkMap map = Replay(w, d);
  if (map.shapes.size() < 2) return {"no path drawn"};
  const auto drawings = LastDrawings(w);
  const std::vector<const Control*> controls = Stations(w, d);

  // Which shape of the map each item of a pane's last drawing is.
  std::map<const Item*, int> shapeOf;
  for (size_t i = 1; i < map.shapes.size(); ++i) shapeOf[map.shapes[i].item] = int(i);

  std::vector<Arrow> arrows;
  for (const Control& pane : w.controls) {
    if (pane.id.rfind(d.lines, 0) != 0 || !pane.visible) continue;
    auto found = drawings.find(DrawingOf(pane));
    if (found == drawings.end()) {
      faults.push_back(pane.id + " " + pane.bounds.str() + " is not drawn where it is");
      continue;
    }
    for (const Item* item : found->second) {
      if (item->color != d.ink || !shapeOf.count(item)) continue;
      const int self = shapeOf[item];
      Arrow a;
      if (item->op == Item::Poly && ArrowOf(*item, a)) {
        a.pane = pane.id;
        a.landing = Landing(w, map, a, self);
        if (a.landing.empty())
          faults.push_back(pane.id + ": arrow ends on nothing at " + std::to_string(a.tip.h) + "," +
                           std::to_string(a.tip.v));
        arrows.push_back(a);
        continue;
      }
      if (item->op != Item::Paint) continue;
      // A line's two ends, along its length; a stub no longer than an
      // arrow is wide belongs to the shape beside it.
      const Box& b = item->box;
      const bool across = b.right - b.left >= b.bottom - b.top;
      if ((across ? b.right - b.left : b.bottom - b.top) <= 15) continue;
      for (int end = 0; end < 2; ++end) {
        // The end's last pixels and those around them, so that a line
        // going on round a corner meets it too.
        const Box strip = (across ? Box{end ? b.right - 1 : b.left - 1, b.top, end ? b.right + 1 : b.left + 1, b.bottom}
                                  : Box{b.left, end ? b.bottom - 1 : b.top - 1, b.right, end ? b.bottom + 1 : b.top + 1})
                              .grown(1);
        bool met = false;
        for (int v = strip.top; v < strip.bottom && !met; ++v)
          for (int h = strip.left; h < strip.right && !met; ++h) met = map.at(h, v) && map.at(h, v) != self;
        // Within the gap of a control, on any side of the end.
        const Box reach = strip.grown(d.gap);
        for (const Control* c : controls) met = met || Shown(*c).meets(reach);
        if (!met) faults.push_back(pane.id + ": the line " + b.str() + " ends on nothing");
      }
    }
  }
  // Two arrows one after the other the same way show two heads on one
  // straight path.
  for (const Arrow& a : arrows)
    for (const Arrow& other : arrows)
      if (&a != &other && a.landing == other.pane && a.dh == other.dh && a.dv == other.dv &&
          (a.dh ? a.tip.v == other.tip.v : a.tip.h == other.tip.h))
        faults.push_back(a.pane + ": its head runs into the arrow " + other.pane);
  // Each connected piece of the path touches two controls and runs over
  // none.
  std::vector<int> piece(map.owner.size(), 0);
  std::vector<Box> extents{Box{}};
  for (size_t start = 0; start < map.owner.size(); ++start) {
    if (!map.owner[start] || piece[start]) continue;
    const int id = int(extents.size());
    Box extent{map.width, map.height, 0, 0};
    std::vector<size_t> todo{start};
    piece[start] = id;
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      const int h = int(at) % map.width, v = int(at) / map.width;
      extent = Box{std::min(extent.left, h), std::min(extent.top, v), std::max(extent.right, h + 1),
                   std::max(extent.bottom, v + 1)};
      const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& s : steps) {
        const int nh = h + s[0], nv = v + s[1];
        if (nh < 0 || nv < 0 || nh >= map.width || nv >= map.height) continue;
        const size_t next = size_t(nv * map.width + nh);
        if (map.owner[next] && !piece[next]) {
          piece[next] = id;
          todo.push_back(next);
        }
      }
    }
    extents.push_back(extent);
  }
  std::vector<std::set<std::string>> touched(extents.size());
  ForEachPathPixelNear(map, controls, d.gap, [&](const Control& c, int h, int v) {
    const int id = piece[size_t(v * map.width + h)];
    touched[size_t(id)].insert(c.id);
    if (Shown(c).contains(h, v))
      faults.push_back("the path runs over " + c.id + " at " + std::to_string(h) + "," + std::to_string(v));
  });
  for (size_t id = 1; id < extents.size(); ++id) {
    if (touched[id].size() >= 2) continue;
    std::string names;
    for (const std::string& t : touched[id]) names += " " + t;
    faults.push_back("a piece of the path at " + extents[id].str() + " touches only" +
                     (names.empty() ? " nothing" : names));
  }
  // One fault per control run over is enough.
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end(), [](const std::string& a, const std::string& b) {
                 return a.rfind("the path runs over ", 0) == 0 && b.rfind("the path runs over ", 0) == 0 &&
                        a.substr(0, a.rfind(" at ")) == b.substr(0, b.rfind(" at "));
               }),
               faults.end());
  return faults;
}

inline std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

}  // namespace geometry
