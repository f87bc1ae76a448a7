// Property pages: one page of the maker's options, referring to the scroll
// pane shown in it, and the collection PPDXProperties. The display filter
// does not apply to pages. Deleting a page never deletes its scroll pane.
#pragma once

#include "base/PointerList.h"
#include "ppd/FilteredWalk.h"
#include "ppd/PPDXElement.h"

class PPDXScrollPane;

class PPDXProperty : public PPDXElement {
 public:
  PPDXProperty(const char* keyword, const char* userName, const bool& visible,
               const bool& showInPrintPage, const bool& showInApp);
  PPDXProperty(Settings& settings, const int32_t& id);
  ~PPDXProperty() override;

  // The page's scroll pane (not owned), null until set.
  PPDXScrollPane* GetScrollDown() const { return mScrollPane; }
  void SetScrollDown(PPDXScrollPane* pane) { mScrollPane = pane; }
  bool ShowInPrintPage() const { return mShowInPrintPage; }
  bool ShowInApp() const { return mShowInApp; }

  OSStatus Save(Settings& settings, const int32_t& id) override;

 private:
  PPDXScrollPane* mScrollPane = nullptr;
  bool mShowInPrintPage = false;
  bool mShowInApp = false;
};

// An ordered, non-owning list of pages with one cursor.
class PPDXProperties {
 public:
  PPDXProperties();
  // Rebuilds the pages saved under tag 3000 (ids 3001 ...); the caller owns
  // the pages it then holds.
  explicit PPDXProperties(Settings& settings);
  virtual ~PPDXProperties();
  PPDXProperties(const PPDXProperties&) = delete;
  PPDXProperties& operator=(const PPDXProperties&) = delete;

  void Add(PPDXProperty* page);  // null is ignored
  bool Empty() const { return mPages.Empty(); }
  int32_t Size() const { return mPages.Size(); }
  // Every page in insertion order; null at the end.
  PPDXProperty* First();
  PPDXProperty* Next();
  // Null for a null text; otherwise the first page whose keyword equals text
  // (exact) or contains it. Walks with First/Next, so it moves the cursor.
  PPDXProperty* Find(const char* text, const bool& exact);
  // The same, exact, for key's text.
  PPDXProperty* Find(const ppdtext::Key& key);

  // Writes the count and every page.
  OSStatus Save(Settings& settings);

 private:
  PointerList mPages;  // PPDXElement pointers
  PointerListItr mCursor;
  ppdwalk::KeywordIndex mIndex;
};
