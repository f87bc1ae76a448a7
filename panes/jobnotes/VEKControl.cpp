/*
 * Forwards each operation to the one wrapped platform control, checking first for a missing
 * control, and keeps only an ownership flag and a default value of its own. Subclasses set
 * mControl and mOwns, and the destructor disposes of the control only when mOwns is set.
 * SetControlFontParts merges a font, size and face into the control's current font style.
 */
#include "VEKControl.h"

VEKControl::~VEKControl() {
  if (mControl && mOwns) DisposeControl(mControl);
}

void VEKControl::SetReference(long value) {
  if (mControl) SetControlReference(mControl, reinterpret_cast<SRefCon>(value));
}

long VEKControl::GetReference() { return mControl ? reinterpret_cast<long>(GetControlReference(mControl)) : 0; }

void VEKControl::SetControlDataHandle(char** data) {
  if (mControl) ::SetControlDataHandle(mControl, data);
}

char** VEKControl::GetControlDataHandle() { return mControl ? ::GetControlDataHandle(mControl) : nullptr; }

void VEKControl::Draw() {
  if (mControl) Draw1Control(mControl);
}

short VEKControl::GetMax() { return mControl ? GetControlMaximum(mControl) : 0; }
void VEKControl::SetMax(short value) {
  if (mControl) SetControlMaximum(mControl, value);
}
short VEKControl::GetMin() { return mControl ? GetControlMinimum(mControl) : 0; }
void VEKControl::SetMin(short value) {
  if (mControl) SetControlMinimum(mControl, value);
}
short VEKControl::GetValue() { return mControl ? GetControlValue(mControl) : 0; }
void VEKControl::SetValue(short value) {
  if (mControl) SetControlValue(mControl, value);
}

// The stored default is hidden while there is no control.
short VEKControl::GetDefaultValue() { return mControl ? mDefaultValue : 0; }

void VEKControl::SetDefaultValue(short value) {
  // The range is read from the control at the time of the call; lowering the maximum later does
  // not clip a default already stored.
  if (mControl && value >= GetMin() && value <= GetMax()) mDefaultValue = value;
}

void VEKControl::Show(bool draw) {
  if (mControl) SetControlVisibility(mControl, true, draw);
}

void VEKControl::Hide(bool draw) {
  if (mControl) SetControlVisibility(mControl, false, draw);
}

bool VEKControl::IsVisible() { return mControl && IsControlVisible(mControl); }

void VEKControl::Enable() {
  if (mControl) HiliteControl(mControl, kControlNoPart);
}

void VEKControl::Disable() {
  if (mControl) HiliteControl(mControl, kControlInactivePart);
}

bool VEKControl::IsEnabled() { return mControl && GetControlHilite(mControl) != kControlInactivePart; }

void VEKControl::Embed(ControlRef container) {
  if (mControl && container) EmbedControl(mControl, container);
}

Rect VEKControl::GetBounds() {
  Rect bounds = {0, 0, 0, 0};
  if (mControl) GetControlBounds(mControl, &bounds);
  return bounds;
}

void VEKControl::SetBounds(const Rect& bounds) {
  if (!mControl) return;
  // Moves first, then sizes from the rectangle's width and height: {10,20,50,120} puts the top
  // left at (20,10) and makes the control 100 wide and 40 high.
  MoveControl(mControl, bounds.left, bounds.top);
  SizeControl(mControl, SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
}

short VEKControl::Track(const Point& point) {
  // Tracking starts only for a visible control hit inside its bounds, so a click elsewhere returns
  // 0 without tracking.
  if (!mControl || !IsVisible()) return 0;
  const Rect bounds = GetBounds();
  if (!PtInRect(point, &bounds)) return 0;
  return TrackControl(mControl, point, nullptr);
}

void VEKControl::Move(Point topLeft, bool draw) {
  if (!mControl) return;
  MoveControl(mControl, topLeft.h, topLeft.v);
  if (draw) Draw();
}

OSStatus SetControlFontParts(ControlRef control, short font, short size, short face) {
  ControlFontStyleRec style{};
  GetControlFontStyle(control, &style);
  // A negative value leaves that part and its flag as they were: font -1, size 12 and face -1
  // change only the size.
  if (font >= 0) {
    style.flags |= kControlUseFontMask;
    style.font = font;
  }
  if (size >= 0) {
    style.flags |= kControlUseSizeMask;
    style.size = size;
  }
  if (face >= 0) {
    style.flags |= kControlUseFaceMask;
    style.style = face;
  }
  return SetControlFontStyle(control, &style);
}
