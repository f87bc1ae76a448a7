/*
 * Builds the three group kinds and the non-owning PPDXGroups list. A roll-down makes its control
 * list on first request, while a scroll pane allocates its roll-down list when it is constructed.
 * PPDXGroups appends each group, registers its list node in the keyword index (with a precomputed
 * hash when one is given) and updates its counters. First and Next walk through the ppdwalk filter
 * helpers. Find uses the index or a linear scan.
 */
#include "ppd/PPDXGroup.h"

#include <new>

#include "ppd/FilteredWalk.h"
#include "ppd/PPDXControls.h"

PPDXGroup::PPDXGroup(const char* keyword, const char* userName, const bool& visible)
    : PPDXElement(keyword, userName, visible) {}

PPDXGroup::~PPDXGroup() = default;

PPDXRollDown::PPDXRollDown(const char* keyword, const char* userName, const bool& visible)
    : PPDXGroup(keyword, userName, visible) {}

PPDXRollDown::~PPDXRollDown() = default;

PPDXControls* PPDXRollDown::Controls() const {
  // When the allocation fails, mControls stays null and the next call tries again; the const
  // method can fill it because the member is mutable.
  if (!mControls) mControls.reset(new (std::nothrow) PPDXControls);
  return mControls.get();
}

PPDXScrollPane::PPDXScrollPane(const char* keyword, const char* userName, const bool& visible)
    : PPDXGroup(keyword, userName, visible), mRollDowns(new (std::nothrow) PPDXGroups) {}

PPDXScrollPane::~PPDXScrollPane() = default;

PPDXGroups::PPDXGroups() = default;

PPDXGroups::~PPDXGroups() = default;

void PPDXGroups::Add(PPDXGroup* group) { Add(group, nullptr); }

void PPDXGroups::Add(PPDXGroup* group, uint32_t keywordHash) { Add(group, &keywordHash); }

void PPDXGroups::Add(PPDXGroup* group, const uint32_t* keywordHash) {
  if (!group) return;
  // The index and the counters change only after a successful PushBack, so a group that could not
  // be listed is neither findable nor counted.
  PointerListItr node = mGroups.PushBack(static_cast<PPDXElement*>(group));
  if (!node.Node()) return;
  if (keywordHash) mIndex.Added(node.Node(), *keywordHash);
  else mIndex.Added(node.Node());
  Count(group);
}

void PPDXGroups::Count(const PPDXGroup* group) {
  ++mTotal;
  if (group->IsOrphan()) ++mOrphans;
  if (!group->IsVisible()) ++mHidden;
}

void PPDXGroups::Recount() {
  mTotal = mOrphans = mHidden = 0;
  for (PointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
    // Null entries are skipped, so after a rebuild the counters reflect only real groups with
    // their current parent and visibility.
    if (*it) Count(static_cast<PPDXGroup*>(static_cast<PPDXElement*>(*it)));
  }
}

PPDXGroup* PPDXGroups::First() {
  mCursor = mGroups.Begin();
  return static_cast<PPDXGroup*>(ppdwalk::SkipHidden(mGroups, mCursor));
}

PPDXGroup* PPDXGroups::Next() {
  ppdwalk::Step(mGroups, mCursor);
  return static_cast<PPDXGroup*>(ppdwalk::SkipHidden(mGroups, mCursor));
}

PPDXGroup* PPDXGroups::Find(const char* text, const bool& exact) const {
  // An exact search with text goes through the index. A contains search, or a null text, scans in
  // insertion order instead.
  if (exact && text) return Find(ppdtext::Key(text));
  for (ConstPointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
    auto* group = static_cast<PPDXElement*>(const_cast<void*>(*it));
    if (group && ppdwalk::KeywordMatches(group->Keyword(), text, exact)) {
      return static_cast<PPDXGroup*>(group);
    }
  }
  return nullptr;
}

PPDXGroup* PPDXGroups::Find(const ppdtext::Key& key) const {
  // The predicate accepts every element, so the first indexed node whose keyword matches the key
  // is returned.
  const PNode* node = mIndex.Find(mGroups, key, [](PPDXElement*) { return true; });
  return node ? static_cast<PPDXGroup*>(static_cast<PPDXElement*>(const_cast<void*>(node->mData))) : nullptr;
}
