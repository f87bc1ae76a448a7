#include "ppd/PPDXProperty.h"

#include "ppd/FilteredWalk.h"

PPDXProperty::PPDXProperty(const char* keyword, const char* userName, const bool& visible,
                           const bool& showInPrintPage, const bool& showInApp)
    : PPDXElement(keyword, userName, visible),
      mShowInPrintPage(showInPrintPage),
      mShowInApp(showInApp) {}

PPDXProperty::~PPDXProperty() = default;

PPDXProperties::PPDXProperties() = default;

PPDXProperties::~PPDXProperties() = default;

void PPDXProperties::Add(PPDXProperty* page) {
  if (page) mPages.PushBack(static_cast<PPDXElement*>(page));
}

PPDXProperty* PPDXProperties::First() {
  mCursor = mPages.Begin();
  return static_cast<PPDXProperty*>(ppdwalk::SkipNull(mPages, mCursor));
}

PPDXProperty* PPDXProperties::Next() {
  ppdwalk::Step(mPages, mCursor);
  return static_cast<PPDXProperty*>(ppdwalk::SkipNull(mPages, mCursor));
}

PPDXProperty* PPDXProperties::Find(const char* text, const bool& exact) {
  if (!text) return nullptr;
  for (PPDXProperty* page = First(); page; page = Next()) {
    if (ppdwalk::KeywordMatches(page->Keyword(), text, exact)) return page;
  }
  return nullptr;
}
