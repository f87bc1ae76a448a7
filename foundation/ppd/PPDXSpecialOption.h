// PPDXSpecialOption: a control that only carries a value string for the
// colour plug-in; its PostScript is the raw PostScript data. Saved with the
// model but not rebuilt from it (it has no kind marker).
#pragma once

#include <memory>

#include "ppd/PPDXControl.h"

class PPDXSpecialOption : public PPDXControl {
 public:
  // Copies value; takes over the malloc PostScript block.
  PPDXSpecialOption(const char* keyword, const char* userName, PointerList& flags,
                    const char* value, unsigned char* psData, const int32_t& psLength,
                    const bool& visible);
  ~PPDXSpecialOption() override;

  // The value string (owned by the option), or null when there is none.
  CString* GetValue() const { return mValue.get(); }
  // The value becomes empty text.
  void ResetToDefaultValue() override;

  OSStatus Save(Settings& settings, const int32_t& id) override;
  // Replaces the value with the saved one ("soVl"; missing: no value).
  OSStatus Restore(Settings& settings, const int32_t& id) override;

 private:
  std::unique_ptr<CString> mValue;
};
