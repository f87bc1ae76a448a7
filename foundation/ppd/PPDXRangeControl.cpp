/*
 * Holds a bounded whole number and the PostScript made by putting it into the control's template.
 * SetValue clamps and rounds the value and drops the cache; PostScript builds the cache only when
 * it is empty, so the template is filled once per value.
 */
#include "ppd/PPDXRangeControl.h"

#include "base/Conversions.h"

PPDXRangeControl::PPDXRangeControl(const char* keyword, const char* userName, PointerList& flags,
                                   unsigned char* templ, const int32_t& templLength,
                                   const int32_t& minimum, const int32_t& maximum,
                                   const int32_t& increment, const int32_t& defaultValue,
                                   const bool& visible)
    : PPDXControl(keyword, userName, flags, templ, templLength, visible),
      mValue(defaultValue),
      mMinimum(minimum),
      mMaximum(maximum),
      mIncrement(increment),
      mDefault(defaultValue) {
  SetType(kCntlRange);
}

PPDXRangeControl::~PPDXRangeControl() = default;

void PPDXRangeControl::SetValue(const int32_t& value) {
  int32_t v = value;
  if (v < mMinimum) v = mMinimum;
  if (v > mMaximum) v = mMaximum;
  // Example: limits 0..100, increment 25, value 60 gives 60 - 10 = 50; with limits -100..100, -30
  // gives -30 - (-5) = -25.
  if (mIncrement > 0) v -= v % mIncrement;  // % truncates toward zero
  mValue = v;
  mCache.Reset();
}

int32_t PPDXRangeControl::PostScript(unsigned char* buffer) {
  // 12 bytes fit the longest 32-bit value, -2147483648, with its NUL.
  char text[12];
  num2String(mValue, text);
  if (!Keyword()) return 0;
  if (mCache.Empty()) {
    mCache.Reset();
    const PSBlock& templ = PostScriptData();
    if (templ.Length() > 0) {
      unsigned char* block = nullptr;
      int32_t length = Inject(Keyword(), templ.Data(), templ.Length(), text, block);
      // The cache takes over the block made by Inject.
      mCache.Take(block, length);
    }
  }
  return GeneratePSOutputData(buffer, mCache.Data(), mCache.Length(), text, false);
}
