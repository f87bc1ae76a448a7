// The walks over the model's collections. A collection keeps one cursor per
// list, shared by all its users, so two walks over one list disturb each
// other; callers never nest them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/PointerList.h"
#include "ppd/PPDXElement.h"
#include "ppd/TextTable.h"

namespace ppdwalk {

// Whether the cursor stands on an entry (not past the end, not unset).
inline bool OnEntry(PointerList& list, const PointerListItr& cursor) {
  return cursor.Node() && cursor != list.End();
}

// Moves the cursor one entry on; it stays put once past the end.
inline void Step(PointerList& list, PointerListItr& cursor) {
  if (OnEntry(list, cursor)) ++cursor;
}

// From the cursor on, steps over entries that are null or that the current
// display filter hides (read again for every entry); returns the entry under
// the cursor, null at the end. The lists hold PPDXElement pointers.
inline PPDXElement* SkipHidden(PointerList& list, PointerListItr& cursor) {
  for (; OnEntry(list, cursor); ++cursor) {
    auto* element = static_cast<PPDXElement*>(*cursor);
    if (element && element->OkayToDisplay(DisplayOptions::Get())) return element;
  }
  return nullptr;
}

// The same without the filter: null entries only are stepped over.
inline PPDXElement* SkipNull(PointerList& list, PointerListItr& cursor) {
  for (; OnEntry(list, cursor); ++cursor) {
    if (auto* element = static_cast<PPDXElement*>(*cursor)) return element;
  }
  return nullptr;
}

// Whether a keyword matches a search text: equal (exact) or containing it.
bool KeywordMatches(const char* keyword, const char* text, bool exact);

// The nodes of a list by their element's keyword, so that an exact search
// finds its entry without walking the list: a parse looks up every new
// element's keyword among those before it. Built on the first search and
// kept up to date by Added; an element's keyword never changes while it is
// listed. Nodes added go into the table when the next search comes: a large
// PPD adds hundreds of thousands of groups that nothing looks up while it is
// read, and the table's slots then miss the caches one at a time. When
// memory runs out the index gives up and its searches walk the list.
//
// The table holds each keyword once; the nodes of one keyword form a ring
// in list order, and the table names the ring's last node, whose successor
// is its first. A PPD may give any number of elements one keyword (job
// notes, special options, a parent line repeated): held in the table one by
// one, they would fill a run of slots that every node added after them
// walks.
class KeywordIndex {
 public:
  // The first node, in list order, whose element's keyword is text and
  // that accept(element) takes; null when there is none.
  template <typename Accept>
  const PNode* Find(const PointerList& list, const char* text, Accept accept) {
    return Find(list, ppdtext::Key(text), accept);
  }
  template <typename Accept>
  const PNode* Find(const PointerList& list, const ppdtext::Key& key, Accept accept) {
    if (!mBuilt) Build(list);
    if (!mFailed && mIndexed < mNodes.size()) IndexAdded();
    if (mFailed) return Walk(list, key.text, accept);
    const int64_t last = mTable.Find(
        key.View(), key.hash, [this](uint32_t id) { return KeywordOf(mNodes[id]); }, [](uint32_t) { return true; });
    if (last == ppdtext::TextTable::kNone) return nullptr;
    for (uint32_t id = mNext[size_t(last)];; id = mNext[id]) {
      if (accept(ElementOf(mNodes[id]))) return mNodes[id];
      if (id == uint32_t(last)) return nullptr;
    }
  }
  // A node just appended to the list.
  void Added(const PNode* node) {
    if (mBuilt && !mFailed) Add(node, nullptr);
  }
  // The same when the hash of its element's keyword is known.
  void Added(const PNode* node, uint32_t keywordHash) {
    if (mBuilt && !mFailed) Add(node, &keywordHash);
  }

 private:
  static PPDXElement* ElementOf(const PNode* node) {
    return static_cast<PPDXElement*>(const_cast<void*>(node->mData));
  }
  static const char* KeywordOf(const PNode* node) { return ElementOf(node)->Keyword(); }
  // The search without the index.
  template <typename Accept>
  static const PNode* Walk(const PointerList& list, const char* text, Accept& accept) {
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it) {
      PPDXElement* element = ElementOf(it.Node());
      if (element && KeywordMatches(element->Keyword(), text, true) && accept(element)) return it.Node();
    }
    return nullptr;
  }
  void Build(const PointerList& list);
  // Lists the node and its keyword's hash; the table takes it later.
  void Add(const PNode* node, const uint32_t* keywordHash);
  // Puts the nodes added since the last search into the table.
  void IndexAdded();
  void GiveUp();

  std::vector<const PNode*> mNodes;  // the nodes with a keyword, in list order
  std::vector<uint32_t> mAddedHashes;  // of mNodes[mIndexed...]
  size_t mIndexed = 0;               // the first mIndexed of mNodes are in mTable
  // By id (position in mNodes): the next node of the same keyword, round
  // the ring.
  std::vector<uint32_t> mNext;
  ppdtext::TextTable mTable;  // the last node of each keyword's ring
  bool mBuilt = false;
  bool mFailed = false;
};

}  // namespace ppdwalk
