// UI_ChasingArrows: a busy indicator with an optional caption on its left,
// on one 16-pixel row. Dialog thread only.
#pragma once

#include "platform/hitoolbox.h"

class UI_ChasingArrows {
 public:
  // Builds nothing when bounds is less than 16 pixels high. On the top 16
  // pixels of bounds: with a caption, a static text (size 10; empty for a
  // null caption) from the left edge to 16 pixels short of the right edge
  // and the arrows on the last 15 pixels; without one, the arrows on the
  // whole row. Nothing is built when the caption cannot be made. Both are
  // embedded in container when one is given, and shown or hidden as asked.
  // caption is not kept.
  UI_ChasingArrows(WindowRef window, Rect bounds, bool visible, ControlRef container, bool withCaption,
                   CFStringRef caption);
  // Hides and disposes of both controls.
  virtual ~UI_ChasingArrows();
  UI_ChasingArrows(const UI_ChasingArrows&) = delete;
  UI_ChasingArrows& operator=(const UI_ChasingArrows&) = delete;

  void show();
  void hide();
  // The caption's text (empty for null), redrawn when asked; nothing without
  // a caption control.
  void setCaption(CFStringRef text, bool redraw);

  ControlRef arrows() const { return mArrows; }
  ControlRef caption() const { return mCaption; }

 private:
  ControlRef mArrows = nullptr;
  ControlRef mCaption = nullptr;
  [[maybe_unused]] WindowRef mWindow;
};
