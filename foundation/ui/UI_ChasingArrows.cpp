/*
 * Builds a chasing-arrows busy indicator on one 16-pixel row of the given bounds, optionally with
 * a small static-text caption on its left, and disposes of both controls when destroyed; show,
 * hide and setCaption act only on the controls that were made.
 */
#include "ui/UI_ChasingArrows.h"

namespace {

constexpr int kRowHeight = 16;
constexpr SInt16 kCaptionSize = 10;

void setVisible(ControlRef control, bool visible) {
  if (control) SetControlVisibility(control, visible, true);
}

}  // namespace

UI_ChasingArrows::UI_ChasingArrows(WindowRef window, Rect bounds, bool visible, ControlRef container,
                                   bool withCaption, CFStringRef caption)
    : mWindow(window) {
  if (!window || bounds.bottom - bounds.top < kRowHeight) return;
  Rect row = bounds;
  row.bottom = SInt16(row.top + kRowHeight);
  Rect arrows = row;
  if (withCaption) {
    Rect text = row;
    // A one-pixel gap separates caption and arrows: for a row ending at 200 the text ends at 184
    // and the arrows start at 185.
    text.right = SInt16(row.right - 16);
    arrows.left = SInt16(row.right - 15);
    ControlFontStyleRec style{};
    style.flags = kControlUseSizeMask;
    style.size = kCaptionSize;
    if (CreateStaticTextControl(window, &text, caption ? caption : CFSTR(""), &style, &mCaption) != noErr) {
      // The arrows are not built either, so the object holds no controls at all.
      mCaption = nullptr;
      return;
    }
  }
  if (CreateChasingArrowsControl(window, &arrows, &mArrows) != noErr) mArrows = nullptr;
  if (container) {
    if (mCaption) EmbedControl(mCaption, container);
    if (mArrows) EmbedControl(mArrows, container);
  }
  // Hidden means hidden, whether or not the container took the controls.
  setVisible(mCaption, visible);
  setVisible(mArrows, visible);
}

UI_ChasingArrows::~UI_ChasingArrows() {
  hide();
  if (mCaption) DisposeControl(mCaption);
  if (mArrows) DisposeControl(mArrows);
}

void UI_ChasingArrows::show() {
  setVisible(mCaption, true);
  setVisible(mArrows, true);
}

void UI_ChasingArrows::hide() {
  setVisible(mCaption, false);
  setVisible(mArrows, false);
}

void UI_ChasingArrows::setCaption(CFStringRef text, bool redraw) {
  if (!mCaption) return;
  if (!text) text = CFSTR("");
  // The data is the CFStringRef itself, hence its size and address are passed.
  SetControlData(mCaption, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text);
  if (redraw) Draw1Control(mCaption);
}
