#include "ppd/PPDXElement.h"

#include <cstring>
#include <new>

#include "ppd/FilteredWalk.h"

_DISPLAY_OPTIONS_ DisplayOptions::sDisplayOptions = kDisplayVisibleNoOrphans;

std::unique_ptr<CString> CopyText(const char* text) {
  if (!text || !*text) return nullptr;
  std::unique_ptr<CString> copy(new (std::nothrow) CString(text));
  if (copy && static_cast<const char*>(*copy) == nullptr) copy.reset();  // no memory for the text
  return copy;
}

PPDXElement::PPDXElement(const char* keyword, const char* userName, const bool& visible)
    : mKeyword(CopyText(keyword)), mUserName(CopyText(userName)), mVisible(visible) {}

PPDXElement::~PPDXElement() = default;

bool PPDXElement::OkayToDisplay(const _DISPLAY_OPTIONS_& options) const {
  switch (options) {
    case kDisplayVisibleNoOrphans:
      return !IsOrphan() && IsVisible();
    case kDisplayVisible:
      return IsVisible();
    case kDisplayNoOrphans:
      return !IsOrphan();
    default:
      return true;
  }
}

void PPDXElement::SetUserName(const char* text) { mUserName = CopyText(text); }

bool ppdwalk::KeywordMatches(const char* keyword, const char* text, bool exact) {
  if (!keyword || !text) return false;
  return exact ? std::strcmp(keyword, text) == 0 : std::strstr(keyword, text) != nullptr;
}
