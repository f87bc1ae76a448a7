/*
 * Interns keyword and option texts as dense ids. Text copies go into fixed 64 KiB blocks, and a
 * hash index maps each text to its id. Record only copies a text and notes the run it belongs to.
 * Every lookup first runs InsertRecorded, which interns the pending texts in recording order, so
 * ids come out as if each text had been inserted at once. ConstraintForest likewise keeps raw
 * lines and only sorts them into per-keyword trees of per-option pair lists, turning recorded
 * numbers into ids, the first time Find or size is called.
 */
#include "ppd/Constraints.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

CStringSoup* gConstraintStrings = nullptr;

namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

CStringSoup::CStringSoup() = default;

CStringSoup::~CStringSoup() { Clear(); }

const char* CStringSoup::Store(const char* text, size_t length) {
  // When the text and its NUL do not fit, a new block starts, and the rest of the old block is
  // left unused.
  if (length + 1 > mBlockLeft) {
    // A text longer than a block gets a block of exactly its own size.
    size_t size = std::max(kBlockSize, length + 1);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block) return nullptr;
    try {
      mBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    mBlockNext = mBlocks.back().get();
    mBlockLeft = size;
  }
  char* copy = mBlockNext;
  std::memcpy(copy, text, length + 1);
  mBlockNext += length + 1;
  mBlockLeft -= length + 1;
  return copy;
}

int32_t CStringSoup::InsertStored(const char* stored) const {
  // One probe: the text's entry, or the slot a new entry takes.
  const std::string_view text(stored);
  const uint32_t hash = ppdtext::Hash(text);
  // Room for one more entry is reserved before Locate, so the slot Locate returns is still valid
  // for Fill; the INT32_MAX cap keeps every id within int32_t.
  if (mTexts.size() >= size_t(INT32_MAX) || !mIndex.Reserve(mTexts.size() + 1)) return -1;
  const ppdtext::TextTable::Place place = mIndex.Locate(text, hash, [this](uint32_t i) { return mTexts[i]; });
  // A text seen before returns its existing id, so duplicate recorded texts share one id.
  if (place.id != ppdtext::TextTable::kNone) return int32_t(place.id);
  try {
    // The entry points at the stored copy itself, so nothing is copied again.
    mTexts.push_back(stored);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int32_t id = int32_t(mTexts.size() - 1);
  mIndex.Fill(place.slot, uint32_t(id), hash);
  return id;
}

void CStringSoup::InsertRecorded() const {
  if (mRecorded.empty()) return;
  try {
    // If the reserve fails, the loop stops at the current capacity, and the texts left over get -1
    // from IdOfRecorded.
    mRecordedIds.reserve(mRecordedCount);
  } catch (const std::bad_alloc&) {
    // Texts without an id are as texts that could not be inserted.
  }
  for (const Run& run : mRecorded) {
    const char* text = run.first;
    for (size_t i = 0; i < run.count && mRecordedIds.size() < mRecordedIds.capacity(); ++i) {
      mRecordedIds.push_back(InsertStored(text));
      // A run's texts lie back to back with their NULs, so the next one starts just past this one.
      text += std::strlen(text) + 1;
    }
  }
  // Swapping with an empty vector frees the run list's memory as well as clearing it.
  std::vector<Run>().swap(mRecorded);
}

int32_t CStringSoup::Insert(const char* text) {
  if (!text) return -1;
  // Pending texts are interned first, so they keep ids lower than any text inserted now.
  InsertRecorded();
  int32_t id = Find(text);
  if (id >= 0) return id;
  // The lookup comes first, so an existing text is never copied into the blocks a second time.
  const char* copy = Store(text, std::strlen(text));
  return copy ? InsertStored(copy) : -1;
}

int32_t CStringSoup::Record(const char* text) {
  if (!text || mRecordedCount >= size_t(INT32_MAX)) return -1;
  const size_t length = std::strlen(text);
  const char* copy = Store(text, length);
  if (!copy) return -1;
  // A text stored right after the last one recorded extends its run.
  if (!mRecorded.empty() && mRecordedEnd == copy) {
    ++mRecorded.back().count;
  } else {
    try {
      mRecorded.push_back({copy, 1});
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  mRecordedEnd = copy + length + 1;
  return int32_t(mRecordedCount++);
}

int32_t CStringSoup::IdOfRecorded(int32_t number) {
  InsertRecorded();
  // Numbers that are out of range, or whose text was not inserted, give -1.
  return number >= 0 && size_t(number) < mRecordedIds.size() ? mRecordedIds[size_t(number)] : -1;
}

uint32_t CStringSoup::size() const {
  InsertRecorded();
  return uint32_t(mTexts.size());
}

const char* CStringSoup::Find(int32_t id) const {
  InsertRecorded();
  if (id < 0 || size_t(id) >= mTexts.size()) return nullptr;
  return mTexts[size_t(id)];
}

int32_t CStringSoup::Find(const char* text) const {
  if (!text) return -1;
  InsertRecorded();
  return int32_t(mIndex.Find(text, [this](uint32_t i) { return mTexts[i]; }));
}

void CStringSoup::Clear() {
  mIndex.Clear();
  std::vector<const char*>().swap(mTexts);
  std::vector<Run>().swap(mRecorded);
  std::vector<int32_t>().swap(mRecordedIds);
  mRecordedCount = 0;
  mRecordedEnd = nullptr;
  std::vector<std::unique_ptr<char[]>>().swap(mBlocks);
  mBlockNext = nullptr;
  mBlockLeft = 0;
}

// nothrow allocation may leave the table null, and gConstraintStrings is then null as well.
ConstraintStrings::ConstraintStrings() : mTable(new (std::nothrow) CStringSoup) {
  gConstraintStrings = mTable.get();
}

ConstraintStrings::~ConstraintStrings() {
  // If another table has been published since, the global is left pointing at it.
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
    // operator[] adds an empty slot; the slot is erased again when the list cannot be allocated.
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
    mLines.push_back({k1, o1, second.first, second.second, false});
  } catch (const std::bad_alloc&) {
  }
}

void ConstraintForest::insertRecorded(CStringSoup& strings, int32_t k1, int32_t o1, int32_t k2, int32_t o2) {
  // The forest remembers only the latest table, so every recorded line must use the same one.
  mStrings = &strings;
  try {
    mLines.push_back({k1, o1, k2, o2, true});
  } catch (const std::bad_alloc&) {
  }
}

void ConstraintForest::Grow() const {
  // mPlanted moves past a line even when that line could not be placed, so no line is ever tried
  // twice.
  for (; mPlanted < mLines.size(); ++mPlanted) {
    Line& line = mLines[mPlanted];
    if (line.recorded) {
      // The numbers are replaced with ids in place; for example, recorded numbers 0, 1, 2, 3
      // become the ids those texts got.
      line = {mStrings->IdOfRecorded(line.k1), mStrings->IdOfRecorded(line.o1), mStrings->IdOfRecorded(line.k2),
              mStrings->IdOfRecorded(line.o2), false};
    }
    try {
      std::unique_ptr<KeyConstraintTree>& tree = mTrees[line.k1];
      if (!tree) tree.reset(new (std::nothrow) KeyConstraintTree(line.k1));
      if (!tree) {
        mTrees.erase(line.k1);
        continue;
      }
      tree->insert(line.o1, {line.k2, line.o2});
    } catch (const std::bad_alloc&) {
    }
  }
}

const KeyConstraintTree* ConstraintForest::Find(int32_t k1) const {
  Grow();
  auto it = mTrees.find(k1);
  return it == mTrees.end() ? nullptr : it->second.get();
}

size_t ConstraintForest::size() const {
  Grow();
  return mTrees.size();
}
