// VEKControl: a thin wrapper over one platform control. Without a control
// every operation does nothing and returns 0 or an empty rectangle. Dialog
// thread only.
#pragma once

#include "platform/hitoolbox.h"

// Sets each of font, size and face that is not negative in the control's
// font style, keeping the rest; the platform's status.
OSStatus SetControlFontParts(ControlRef control, short font, short size, short face);

class VEKControl {
 public:
  VEKControl() = default;
  // Disposes of the control only when the wrapper owns it.
  virtual ~VEKControl();
  VEKControl(const VEKControl&) = delete;
  VEKControl& operator=(const VEKControl&) = delete;

  virtual void SetReference(long value);
  virtual long GetReference();
  virtual void SetControlDataHandle(char** data);
  virtual char** GetControlDataHandle();
  virtual void Draw();
  virtual short GetMax();
  virtual void SetMax(short value);
  virtual short GetMin();
  virtual void SetMin(short value);
  virtual short GetValue();
  virtual void SetValue(short value);
  virtual short GetDefaultValue();
  // Kept only when value lies between the control's minimum and maximum.
  virtual void SetDefaultValue(short value);
  // Visibility, redrawing when asked.
  virtual void Show(bool draw);
  virtual void Hide(bool draw);
  virtual bool IsVisible();
  // Highlight 0, and 255 (inactive); enabled while the highlight is not 255.
  virtual void Enable();
  virtual void Disable();
  virtual bool IsEnabled();
  virtual void Embed(ControlRef container);
  virtual Rect GetBounds();
  // Moves the control to the rectangle's top left and sizes it to it.
  virtual void SetBounds(const Rect& bounds);
  // The part code of a click at the point (window-local) with the default
  // tracking, when the control is visible and the point lies inside it;
  // otherwise 0.
  virtual short Track(const Point& point);
  // Keeps the size, moves the top-left corner to the point, then draws when
  // asked.
  virtual void Move(Point topLeft, bool draw);

  ControlRef Control() const { return mControl; }

 protected:
  ControlRef mControl = nullptr;
  bool mOwns = false;
  short mDefaultValue = 0;
};
