// Groups of the option model: ordinary groups (which the parser makes on its
// own, outside the nesting), roll-downs (holding controls) and scroll panes
// (holding roll-downs), and the collection PPDXGroups. The collections
// inside roll-downs and scroll panes only refer to elements that the
// document's collections own: deleting a roll-down or a scroll pane deletes
// its collection object, never the elements listed in it.
#pragma once

#include <memory>

#include "base/PointerList.h"
#include "ppd/FilteredWalk.h"
#include "ppd/PPDXElement.h"

class PPDXControls;
class PPDXGroups;

class PPDXGroup : public PPDXElement {
 public:
  PPDXGroup(const char* keyword, const char* userName, const bool& visible);
  PPDXGroup(Settings& settings, const int32_t& id);
  ~PPDXGroup() override;

  OSStatus Save(Settings& settings, const int32_t& id) override;

 protected:
  // The element records and the given kind marker.
  OSStatus SaveWithMarker(Settings& settings, const int32_t& id, uint32_t marker);
};

class PPDXRollDown : public PPDXGroup {
 public:
  PPDXRollDown(const char* keyword, const char* userName, const bool& visible);
  PPDXRollDown(Settings& settings, const int32_t& id);
  ~PPDXRollDown() override;

  // The controls shown in this roll-down; null only when its allocation
  // failed (callers test before adding). Made when first asked for: many
  // roll-downs of a large PPD hold none.
  PPDXControls* Controls() const;
  OSStatus Save(Settings& settings, const int32_t& id) override;

 private:
  mutable std::unique_ptr<PPDXControls> mControls;
};

class PPDXScrollPane : public PPDXGroup {
 public:
  PPDXScrollPane(const char* keyword, const char* userName, const bool& visible);
  PPDXScrollPane(Settings& settings, const int32_t& id);
  ~PPDXScrollPane() override;

  // The roll-downs shown in this pane; null only when its allocation failed.
  PPDXGroups* RollDowns() const { return mRollDowns.get(); }
  OSStatus Save(Settings& settings, const int32_t& id) override;

 private:
  std::unique_ptr<PPDXGroups> mRollDowns;
};

// An ordered, non-owning list of groups of every kind, with one cursor and
// counters taken when each group is added.
class PPDXGroups {
 public:
  PPDXGroups();
  // Rebuilds the groups saved under tag 4000 (ids 4001 ...). The caller owns
  // the groups it then holds and has set the display filter to kDisplayAll.
  explicit PPDXGroups(Settings& settings);
  virtual ~PPDXGroups();
  PPDXGroups(const PPDXGroups&) = delete;
  PPDXGroups& operator=(const PPDXGroups&) = delete;

  // Appends; counts the group as orphan or hidden as it is at this moment
  // (a later SetParent does not change the counters). Null is ignored.
  void Add(PPDXGroup* group);
  // The same with the ppdtext::Hash of the group's keyword.
  void Add(PPDXGroup* group, uint32_t keywordHash);
  // The filtered walk: groups the current display filter lets through.
  PPDXGroup* First();
  PPDXGroup* Next();
  // The first group in insertion order whose keyword equals text (exact) or
  // contains it; ignores the filter and leaves the cursor alone.
  PPDXGroup* Find(const char* text, const bool& exact) const;
  // The first group whose keyword is key's text.
  PPDXGroup* Find(const ppdtext::Key& key) const;
  // True when the collection holds no group at all.
  bool Empty() const { return mGroups.Empty(); }
  int32_t Size() const { return mGroups.Size(); }

  // Writes the count and every group the filtered walk returns.
  OSStatus Save(Settings& settings);

  int32_t Total() const { return mTotal; }
  int32_t Orphans() const { return mOrphans; }
  int32_t Hidden() const { return mHidden; }
  // Counts every group again as it is now (after a rebuild has set parents).
  void Recount();

 private:
  void Count(const PPDXGroup* group);
  void Add(PPDXGroup* group, const uint32_t* keywordHash);

  PointerList mGroups;  // PPDXElement pointers
  PointerListItr mCursor;
  mutable ppdwalk::KeywordIndex mIndex;
  int32_t mTotal = 0;
  int32_t mOrphans = 0;
  int32_t mHidden = 0;
};
