/*
 * Implements the on/off control: the constructor passes the element part to PPDXControl with no
 * PostScript of its own and keeps a current and a default state plus a text and a PostScript block
 * per state. PostScript chooses a block by the current state and wraps it as a feature.
 */
#include "ppd/PPDXBooleanControl.h"

PPDXBooleanControl::PPDXBooleanControl(const char* keyword, const char* userName,
                                       PointerList& flags, const bool& visible, CString* trueText,
                                       unsigned char* truePS, int32_t trueLength,
                                       CString* falseText, unsigned char* falsePS,
                                       int32_t falseLength, const bool& defaultState)
    : PPDXControl(keyword, userName, flags, nullptr, 0, visible),
      mCurrent(defaultState),
      mDefault(defaultState),
      mTrueText(trueText),
      mFalseText(falseText),
      mTruePS(truePS, trueLength),
      mFalsePS(falsePS, falseLength) {
  SetType(kCntlBoolean);
}

PPDXBooleanControl::~PPDXBooleanControl() = default;

int32_t PPDXBooleanControl::PostScript(unsigned char* buffer) {
  // Only mCurrent picks the block; the default state matters only once ResetToDefaultValue copies
  // it back.
  const PSBlock& code = mCurrent ? mTruePS : mFalsePS;
  return GeneratePSOutputData(buffer, code.Data(), code.Length(), mCurrent ? "True" : "False", true);
}
