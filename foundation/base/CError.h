// CError: an error record (code, description, fatal flag). The PPD parser's
// error objects derive from it.
#pragma once

#include "base/CString.h"

class CError {
 public:
  CError(const short& code, const CString& description, const bool& fatal);
  ~CError();

  // Replaces the description.
  void Description(const char* text);
  const CString& Description() const { return mDescription; }
  short Code() const { return mCode; }
  bool IsFatal() const { return mFatal; }

 protected:
  short mCode;
  CString mDescription;
  bool mFatal;
};
