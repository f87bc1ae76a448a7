#include "ppd/PPDXElement.h"

#include <algorithm>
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

namespace {

// The field becomes a copy of text, or absent for a null or empty text.
void SetText(CString& field, const char* text) {
  if (text && *text) field.SetBuffer(text);
  else field.ClearBuffer();
}

}  // namespace

PPDXElement::PPDXElement(const char* keyword, const char* userName, const bool& visible) : mVisible(visible) {
  SetText(mKeyword, keyword);
  SetText(mUserName, userName);
}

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

void PPDXElement::SetUserName(const char* text) { SetText(mUserName, text); }

bool ppdwalk::KeywordMatches(const char* keyword, const char* text, bool exact) {
  if (!keyword || !text) return false;
  return exact ? std::strcmp(keyword, text) == 0 : std::strstr(keyword, text) != nullptr;
}

void ppdwalk::KeywordIndex::Build(const PointerList& list) {
  mBuilt = true;
  try {
    mNodes.reserve(std::max<size_t>(16, size_t(list.Size())));
  } catch (const std::bad_alloc&) {
    // Grown as entries come.
  }
  for (ConstPointerListItr it = list.Begin(); it != list.End() && !mFailed; ++it) Insert(it.Node(), nullptr);
}

void ppdwalk::KeywordIndex::Insert(const PNode* node, const uint32_t* keywordHash) {
  PPDXElement* element = ElementOf(node);
  if (!element || !element->Keyword()) return;
  try {
    mNodes.push_back(node);
  } catch (const std::bad_alloc&) {
    mFailed = true;
    return;
  }
  const uint32_t id = uint32_t(mNodes.size() - 1);
  if (!(keywordHash ? mTable.Add(id, *keywordHash) : mTable.Add(id, element->Keyword()))) mFailed = true;
  if (mFailed) {
    mTable.Clear();
    std::vector<const PNode*>().swap(mNodes);
  }
}
