#include "ppd/Constraints.h"

#include <cstring>
#include <new>

CStringSoup* gConstraintStrings = nullptr;

CStringSoup::CStringSoup() = default;

CStringSoup::~CStringSoup() { Clear(); }

int32_t CStringSoup::Insert(const char* text) {
  if (!text) return -1;
  int32_t id = Find(text);
  if (id >= 0) return id;
  std::unique_ptr<CString> entry(new (std::nothrow) CString(text));
  if (!entry || static_cast<const char*>(*entry) == nullptr) return -1;
  int32_t newId = int32_t(mEntries.size());
  try {
    mIndex.emplace(std::string_view(*entry), newId);
    mEntries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    mIndex.erase(std::string_view(text));
    return -1;
  }
  return newId;
}

const char* CStringSoup::Find(int32_t id) const {
  if (id < 0 || size_t(id) >= mEntries.size()) return nullptr;
  return *mEntries[size_t(id)];
}

int32_t CStringSoup::Find(const char* text) const {
  if (!text) return -1;
  auto found = mIndex.find(std::string_view(text));
  return found == mIndex.end() ? -1 : found->second;
}

void CStringSoup::Clear() {
  mIndex.clear();
  for (auto& entry : mEntries) entry.reset();
  mEntries.clear();
  mEntries.shrink_to_fit();
}

ConstraintStrings::ConstraintStrings() : mTable(new (std::nothrow) CStringSoup) {
  gConstraintStrings = mTable.get();
}

ConstraintStrings::~ConstraintStrings() {
  if (gConstraintStrings == mTable.get()) gConstraintStrings = nullptr;
}

ItemConstraintList::~ItemConstraintList() = default;

bool ItemConstraintList::insert(std::pair<int32_t, int32_t> second) {
  try {
    mPairs.push_back(second);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

KeyConstraintTree::~KeyConstraintTree() = default;

void KeyConstraintTree::insert(int32_t firstOption, std::pair<int32_t, int32_t> second) {
  try {
    std::unique_ptr<ItemConstraintList>& list = mLists[firstOption];
    if (!list) list.reset(new (std::nothrow) ItemConstraintList(firstOption));
    if (!list) {
      mLists.erase(firstOption);
      return;
    }
    list->insert(second);
  } catch (const std::bad_alloc&) {
  }
}

const ItemConstraintList* KeyConstraintTree::Find(int32_t firstOption) const {
  auto it = mLists.find(firstOption);
  return it == mLists.end() ? nullptr : it->second.get();
}

ConstraintForest::ConstraintForest() = default;

ConstraintForest::~ConstraintForest() = default;

void ConstraintForest::insert(int32_t k1, int32_t o1, std::pair<int32_t, int32_t> second) {
  try {
    std::unique_ptr<KeyConstraintTree>& tree = mTrees[k1];
    if (!tree) tree.reset(new (std::nothrow) KeyConstraintTree(k1));
    if (!tree) {
      mTrees.erase(k1);
      return;
    }
    tree->insert(o1, second);
  } catch (const std::bad_alloc&) {
  }
}

const KeyConstraintTree* ConstraintForest::Find(int32_t k1) const {
  auto it = mTrees.find(k1);
  return it == mTrees.end() ? nullptr : it->second.get();
}
