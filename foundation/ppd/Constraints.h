// The constraint lines of a PPD, held as ids: the string table CStringSoup
// turns every keyword and option text into a small id, and a
// ConstraintForest maps a first keyword (K1) and its option (O1) to the
// (K2, O2) pairs the lines name for them. A document keeps two forests (the
// constraints and the requirements) while it lives. Nothing reads them back
// but tests; they are built in a fixed order and freed with the document.
// Built and freed on the thread that parses and deletes the document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/CString.h"

// A growable table of texts; an entry's index is its id (0-based, in
// insertion order). A text is held once.
class CStringSoup {
 public:
  CStringSoup();
  virtual ~CStringSoup();
  CStringSoup(const CStringSoup&) = delete;
  CStringSoup& operator=(const CStringSoup&) = delete;

  // The id of text, appending it when it is new; -1 for null or when the new
  // entry cannot be allocated.
  virtual int32_t Insert(const char* text);
  // The text of entry id; null for an id outside the table.
  virtual const char* Find(int32_t id) const;
  // The id of the first entry equal to text byte for byte; -1 when none.
  virtual int32_t Find(const char* text) const;
  // Deletes every entry.
  virtual void Clear();
  virtual uint32_t size() const { return uint32_t(mEntries.size()); }

 private:
  std::vector<std::unique_ptr<CString>> mEntries;
  // The id of every text, over the entries' own characters: a PPD may hold
  // thousands of constraint lines, and each interns four texts.
  std::unordered_map<std::string_view, int32_t> mIndex;
};

// The table the constraint ids of the latest build refer to; null when
// none. It only aliases the table a document owns (ConstraintStrings).
extern CStringSoup* gConstraintStrings;

// A document's own table of constraint strings. Making one publishes it as
// gConstraintStrings; destroying it clears gConstraintStrings only when that
// still names this table, so deleting one document never frees a table
// another still uses.
class ConstraintStrings {
 public:
  ConstraintStrings();
  ~ConstraintStrings();
  ConstraintStrings(const ConstraintStrings&) = delete;
  ConstraintStrings& operator=(const ConstraintStrings&) = delete;

  // Null when the table could not be allocated.
  CStringSoup* Table() const { return mTable.get(); }

 private:
  std::unique_ptr<CStringSoup> mTable;
};

// The (K2, O2) pairs of one first option, in insertion order; duplicates
// stay.
class ItemConstraintList {
 public:
  explicit ItemConstraintList(int32_t firstOption) : mFirstOption(firstOption) {}
  virtual ~ItemConstraintList();

  // Appends; false when memory runs out.
  bool insert(std::pair<int32_t, int32_t> second);
  int32_t FirstOption() const { return mFirstOption; }
  const std::vector<std::pair<int32_t, int32_t>>& Pairs() const { return mPairs; }

 private:
  int32_t mFirstOption;
  std::vector<std::pair<int32_t, int32_t>> mPairs;
};

// The lists of one first keyword, by first option.
class KeyConstraintTree {
 public:
  explicit KeyConstraintTree(int32_t firstKeyword) : mFirstKeyword(firstKeyword) {}
  virtual ~KeyConstraintTree();

  // Adds the pair to the list of firstOption, making the list when needed;
  // nothing when memory runs out.
  void insert(int32_t firstOption, std::pair<int32_t, int32_t> second);
  int32_t FirstKeyword() const { return mFirstKeyword; }
  // The list of firstOption, or null.
  const ItemConstraintList* Find(int32_t firstOption) const;
  size_t size() const { return mLists.size(); }

 private:
  int32_t mFirstKeyword;
  std::map<int32_t, std::unique_ptr<ItemConstraintList>> mLists;
};

// The trees of a document's constraint or requirement lines, by first
// keyword.
class ConstraintForest {
 public:
  ConstraintForest();
  virtual ~ConstraintForest();
  ConstraintForest(const ConstraintForest&) = delete;
  ConstraintForest& operator=(const ConstraintForest&) = delete;

  // The line K1 O1 K2 O2 (as ids); nothing when memory runs out.
  void insert(int32_t k1, int32_t o1, int32_t k2, int32_t o2) { insert(k1, o1, {k2, o2}); }
  void insert(int32_t k1, int32_t o1, std::pair<int32_t, int32_t> second);
  // The tree of K1, or null.
  const KeyConstraintTree* Find(int32_t k1) const;
  size_t size() const { return mTrees.size(); }

 private:
  std::map<int32_t, std::unique_ptr<KeyConstraintTree>> mTrees;
};
