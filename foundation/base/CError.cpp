/*
 * Builds the error record; a new description is copied into its CString, and a null text leaves it
 * empty.
 */
#include "base/CError.h"

CError::CError(const short& code, const CString& description, const bool& fatal)
    : mCode(code), mDescription(description), mFatal(fatal) {}

CError::~CError() = default;

void CError::Description(const char* text) { mDescription = text; }
