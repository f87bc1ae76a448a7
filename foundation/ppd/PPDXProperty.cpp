/*
 * Keeps pages in a non-owning PointerList with one shared cursor and a keyword index. Add appends
 * a page and registers its node in the index; an exact Find asks the index and leaves the cursor
 * on the page found, as a walk would; an inexact Find walks with First and Next.
 */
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
  if (!page) return;
  PointerListItr node = mPages.PushBack(static_cast<PPDXElement*>(page));
  // The index is told only about a node that PushBack actually produced.
  if (node.Node()) mIndex.Added(node.Node());
}

PPDXProperty* PPDXProperties::First() {
  mCursor = mPages.Begin();
  return static_cast<PPDXProperty*>(ppdwalk::SkipNull(mPages, mCursor));
}

PPDXProperty* PPDXProperties::Next() {
  ppdwalk::Step(mPages, mCursor);
  return static_cast<PPDXProperty*>(ppdwalk::SkipNull(mPages, mCursor));
}

PPDXProperty* PPDXProperties::Find(const ppdtext::Key& key) {
  // Where the walk would leave the cursor: on the page found, else at the end.
  const PNode* node = mIndex.Find(mPages, key, [](PPDXElement*) { return true; });
  // The cursor is placed as a First/Next walk would leave it, so a following Next continues after
  // the page found.
  mCursor = node ? PointerListItr(const_cast<PNode*>(node)) : mPages.End();
  return static_cast<PPDXProperty*>(static_cast<PPDXElement*>(*mCursor));
}

PPDXProperty* PPDXProperties::Find(const char* text, const bool& exact) {
  if (!text) return nullptr;
  if (exact) return Find(ppdtext::Key(text));
  for (PPDXProperty* page = First(); page; page = Next()) {
    if (ppdwalk::KeywordMatches(page->Keyword(), text, exact)) return page;
  }
  return nullptr;
}
