// PPDXBooleanControl: an option that is on or off, with a display text and
// PostScript for each state. Its own PostScript data stays empty.
#pragma once

#include <memory>

#include "ppd/PPDXControl.h"

class PPDXBooleanControl : public PPDXControl {
 public:
  // Takes over both texts (new CString, may be null) and both malloc blocks;
  // the current state starts as the default.
  PPDXBooleanControl(const char* keyword, const char* userName, PointerList& flags,
                     const bool& visible, CString* trueText, unsigned char* truePS,
                     int32_t trueLength, CString* falseText, unsigned char* falsePS,
                     int32_t falseLength, const bool& defaultState);
  PPDXBooleanControl(Settings& settings, const int32_t& id);
  ~PPDXBooleanControl() override;

  bool IsTrue() const { return mCurrent; }
  void SetValue(const bool& state) { mCurrent = state; }
  bool DefaultState() const { return mDefault; }
  const char* TrueDisplayText() const { return mTrueText ? (const char*)*mTrueText : nullptr; }
  const char* FalseDisplayText() const { return mFalseText ? (const char*)*mFalseText : nullptr; }

  OSStatus Save(Settings& settings, const int32_t& id) override;
  void ResetToDefaultValue() override { mCurrent = mDefault; }
  // The feature block of the current state: option "True" with the true
  // PostScript, or "False" with the false PostScript.
  int32_t PostScript(unsigned char* buffer) override;
  // Reloads the current state ("BCcV").
  OSStatus Restore(Settings& settings, const int32_t& id) override;

 private:
  bool mCurrent = false;
  bool mDefault = false;
  std::unique_ptr<CString> mTrueText;
  std::unique_ptr<CString> mFalseText;
  PSBlock mTruePS;
  PSBlock mFalsePS;
};
