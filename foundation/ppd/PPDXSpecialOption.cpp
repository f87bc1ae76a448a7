/*
 * Builds the option from parsed values, typed as a special option, and can reset its value to
 * empty text.
 */
#include "ppd/PPDXSpecialOption.h"

#include <new>

PPDXSpecialOption::PPDXSpecialOption(const char* keyword, const char* userName, PointerList& flags,
                                     const char* value, unsigned char* psData,
                                     const int32_t& psLength, const bool& visible)
    : PPDXControl(keyword, userName, flags, psData, psLength, visible),
      mValue(new (std::nothrow) CString(value)) {
  SetType(kCntlSpecialOption);
}

PPDXSpecialOption::~PPDXSpecialOption() = default;

void PPDXSpecialOption::ResetToDefaultValue() {
  if (!mValue) mValue.reset(new (std::nothrow) CString);
  // When allocation fails the value stays null, and Save then writes no value record.
  if (mValue) *mValue = "";
}
