// The window as text beside each picture the host saves, so that a script
// checks geometry without reading pixels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/hitoolbox.h"
#include "platform/testing.h"

namespace pdehost {

// Keeps, per window, what was drawn since its last saved text, across the
// host's own clearing of the display list (which it does to read what one
// action drew). Dialog thread only.
class DrawnSinceSnapshot {
 public:
  // Call instead of headless::ClearDisplayList: keeps what is not yet saved.
  void Clear(WindowRef window);
  // Writes the window's text to path and starts the window's next count;
  // false when it could not be written.
  bool Write(WindowRef window, const std::string& path);

 private:
  struct Kept {
    std::vector<headless::DisplayItem> items;  // from before the host's clears
    size_t written = 0;                        // of the display list, already in a text
  };
  std::map<WindowRef, Kept> mKept;
};

// The text file saved beside the picture at pngPath: ".png" replaced by
// ".txt", or ".txt" added.
std::string DisplayListPath(const std::string& pngPath);

// The window's text: a line for the window, one per control in tree order
// (kind, id, bounds, visibility, state, value, title and text), then one per
// drawing call of `drawn` with its colour and pen. Rectangles are written
// left,top,right,bottom; points h,v; colours #rrggbb.
std::string DescribeWindow(WindowRef window, const std::vector<headless::DisplayItem>& drawn);

}  // namespace pdehost
