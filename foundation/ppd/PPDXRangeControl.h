// PPDXRangeControl: a whole number within limits, put into the control's
// PostScript template (its PostScript data, holding one placeholder).
// Ranges are never wrapped in a feature block.
#pragma once

#include "ppd/PPDXControl.h"

class PPDXRangeControl : public PPDXControl {
 public:
  // Takes over the malloc template; the value starts as the default,
  // unchecked against the limits.
  PPDXRangeControl(const char* keyword, const char* userName, PointerList& flags,
                   unsigned char* templ, const int32_t& templLength, const int32_t& minimum,
                   const int32_t& maximum, const int32_t& increment, const int32_t& defaultValue,
                   const bool& visible);
  PPDXRangeControl(Settings& settings, const int32_t& id);
  ~PPDXRangeControl() override;

  int32_t GetValue() const { return mValue; }
  int32_t DefaultValue() const { return mDefault; }
  int32_t Minimum() const { return mMinimum; }
  int32_t Maximum() const { return mMaximum; }
  int32_t Increment() const { return mIncrement; }
  // Clamps to the minimum, then to the maximum, then rounds toward zero to
  // a multiple of the increment (an increment of 0 or less skips the
  // rounding); drops the cached PostScript.
  void SetValue(const int32_t& value);
  void ResetToDefaultValue() override { SetValue(DefaultValue()); }
  // The template with the value in place of its placeholder, or "\n" when
  // there is no template; 0 for a control without keyword.
  int32_t PostScript(unsigned char* buffer) override;

  OSStatus Save(Settings& settings, const int32_t& id) override;
  // Reloads the value ("RCVl") and drops the cached PostScript.
  OSStatus Restore(Settings& settings, const int32_t& id) override;

 private:
  int32_t mValue = 0;
  int32_t mMinimum = 0;
  int32_t mMaximum = 0;
  int32_t mIncrement = 0;
  int32_t mDefault = 0;
  PSBlock mCache;
};
