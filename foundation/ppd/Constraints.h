// The constraint lines of a PPD, held as ids: the string table CStringSoup
// turns every keyword and option text into a small id, and a
// ConstraintForest maps a first keyword (K1) and its option (O1) to the
// (K2, O2) pairs the lines name for them. A document keeps two forests (the
// constraints and the requirements) while it lives. Nothing reads them back
// but tests; they are built in a fixed order and freed with the document.
// Built and freed on the thread that parses and deletes the document.
//
// A PPD may hold a million constraint lines, and nothing asks for them, so
// a parse only records them: each line's texts are copied into blocks of
// characters and the line is kept as their positions. The first use of the
// table or of a forest interns every recorded text in the order it was
// recorded, which gives each the id it would have had at once, and sorts
// the lines into trees.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ppd/TextTable.h"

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
  // Deletes every entry, and every recorded text.
  virtual void Clear();
  virtual uint32_t size() const;

  // Records text to be inserted after every text inserted or recorded
  // before it, when the table is next used; returns its number among the
  // recorded texts (-1 for null or when memory runs out).
  int32_t Record(const char* text);
  // The id that recorded text number got (-1 when it could not be
  // inserted).
  int32_t IdOfRecorded(int32_t number);

 private:
  // Copies text (length bytes and its NUL) into the blocks; null when
  // memory runs out.
  const char* Store(const char* text, size_t length);
  // Inserts the recorded texts not yet inserted.
  void InsertRecorded() const;
  // Recorded texts that follow one another in a block.
  struct Run {
    const char* first;
    size_t count;
  };
  // The id of text, a copy in the blocks, taken as the new entry's text
  // when it is new.
  int32_t InsertStored(const char* stored) const;

  // Blocks of NUL-terminated texts; a block never moves, so the texts stay
  // where they are.
  std::vector<std::unique_ptr<char[]>> mBlocks;
  size_t mBlockLeft = 0;
  char* mBlockNext = nullptr;
  // The entries and the recorded texts, inserted when first needed (which
  // const lookups may do).
  mutable std::vector<const char*> mTexts;  // by id
  mutable ppdtext::TextTable mIndex;         // of mTexts
  mutable std::vector<Run> mRecorded;          // not yet inserted
  size_t mRecordedCount = 0;                   // recorded in all
  const char* mRecordedEnd = nullptr;          // just after the last recorded text
  mutable std::vector<int32_t> mRecordedIds;   // of every recorded text inserted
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
// keyword. The lines are kept as they come; the trees are made from them
// when Find or size first needs them.
class ConstraintForest {
 public:
  ConstraintForest();
  virtual ~ConstraintForest();
  ConstraintForest(const ConstraintForest&) = delete;
  ConstraintForest& operator=(const ConstraintForest&) = delete;

  // The line K1 O1 K2 O2 (as ids); nothing when memory runs out.
  void insert(int32_t k1, int32_t o1, int32_t k2, int32_t o2) { insert(k1, o1, {k2, o2}); }
  void insert(int32_t k1, int32_t o1, std::pair<int32_t, int32_t> second);
  // The same with the numbers of texts recorded in strings, which turn into
  // their ids when the trees are made; strings must outlive the forest.
  void insertRecorded(CStringSoup& strings, int32_t k1, int32_t o1, int32_t k2, int32_t o2);
  // The tree of K1, or null.
  const KeyConstraintTree* Find(int32_t k1) const;
  // The number of trees (distinct first keywords).
  size_t size() const;

 private:
  struct Line {
    int32_t k1, o1, k2, o2;
    bool recorded;  // numbers of recorded texts of mStrings, not ids
  };
  // Puts the lines not yet in a tree into their trees.
  void Grow() const;

  mutable std::deque<Line> mLines;  // in insertion order; ids once planted
  CStringSoup* mStrings = nullptr;    // of the recorded lines
  mutable std::map<int32_t, std::unique_ptr<KeyConstraintTree>> mTrees;
  mutable size_t mPlanted = 0;  // the lines already in mTrees
};
