/*
 * Tests the interning and lookup structures behind the PPD model's constraints. CStringSoup gives
 * each distinct text a dense id in first-insertion order. ConstraintForest groups constraint lines
 * by first keyword and then by first option. KeywordTo_PPDControl is a keyword-to-control vector
 * that is sorted once insertion ends. Constraint lines reach the forest as ids from the
 * process-wide table gConstraintStrings, which a ConstraintStrings object publishes while it
 * lives, so tests that use the global create one first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ppd/Constraints.h"
#include "ppd/KeywordTo_PPDControl.h"

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Ids count up from 0 in first-insertion order, and a repeated text gets its first id again. A
// null text is refused with -1, and Find by id returns null outside 0 to size - 1. After Clear,
// numbering starts again at 0.
TEST(CStringSoup, Interning) {
  CStringSoup soup;
  EXPECT_EQ(soup.Insert("A"), 0);
  EXPECT_EQ(soup.Insert("B"), 1);
  EXPECT_EQ(soup.Insert("A"), 0);
  EXPECT_EQ(soup.size(), 2u);
  EXPECT_EQ(soup.Find("C"), -1);
  EXPECT_STREQ(soup.Find(1), "B");
  EXPECT_EQ(soup.Find(2), nullptr);
  EXPECT_EQ(soup.Find(-1), nullptr);
  EXPECT_EQ(soup.Insert(nullptr), -1);
  EXPECT_EQ(soup.Insert(""), 2) << "the omitted option is a text like any other";
  soup.Clear();
  EXPECT_EQ(soup.size(), 0u);
  EXPECT_EQ(soup.Insert("B"), 0);
}

// A constraint line as the parser stores it: O2, K2, O1 and K1 interned in
// that order, then inserted as (K1, O1, K2, O2).
void AddLine(ConstraintForest& forest, const char* k1, const char* o1, const char* k2, const char* o2) {
  // Because O2 is interned first, it gets the lowest id among the line's new texts. In LinesAsIds
  // this makes Manual 0 and *Duplex 3.
  int32_t idO2 = gConstraintStrings->Insert(o2);
  int32_t idK2 = gConstraintStrings->Insert(k2);
  int32_t idO1 = gConstraintStrings->Insert(o1);
  int32_t idK1 = gConstraintStrings->Insert(k1);
  forest.insert(idK1, idO1, idK2, idO2);
}

TEST(ConstraintForest, LinesAsIds) {
  // strings publishes its table as gConstraintStrings for the length of the test, which AddLine
  // needs.
  ConstraintStrings strings;
  ConstraintForest forest;
  AddLine(forest, "*Duplex", "", "*InputSlot", "Manual");
  const CStringSoup& soup = *gConstraintStrings;
  ASSERT_EQ(soup.size(), 4u);
  EXPECT_STREQ(soup.Find(0), "Manual");
  EXPECT_STREQ(soup.Find(1), "*InputSlot");
  EXPECT_STREQ(soup.Find(2), "");
  EXPECT_STREQ(soup.Find(3), "*Duplex");

  AddLine(forest, "*Duplex", "", "*MediaType", "Transparency");
  AddLine(forest, "*Duplex", "", "*MediaType", "Transparency");
  AddLine(forest, "*Duplex", "DuplexTumble", "*PageSize", "Env10");
  AddLine(forest, "*PageSize", "Env10", "*Duplex", "");
  // Four lines start with *Duplex and one with *PageSize, so the forest holds two trees.
  EXPECT_EQ(forest.size(), 2u);
  const KeyConstraintTree* duplex = forest.Find(soup.Find("*Duplex"));
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->FirstKeyword(), soup.Find("*Duplex"));
  EXPECT_EQ(duplex->size(), 2u) << "one list per first option";
  // The empty first option is interned like any other text, so it has an id and a list of its own.
  const ItemConstraintList* noOption = duplex->Find(soup.Find(""));
  ASSERT_NE(noOption, nullptr);
  const int32_t slot = soup.Find("*InputSlot"), media = soup.Find("*MediaType");
  EXPECT_EQ(noOption->Pairs(), (Pairs{{slot, soup.Find("Manual")},
                                      {media, soup.Find("Transparency")},
                                      {media, soup.Find("Transparency")}}))
      << "line order; the same line twice stays twice";
  // Only first keywords root trees, so an option's id finds nothing.
  EXPECT_EQ(forest.Find(soup.Find("Manual")), nullptr);
}

TEST(ConstraintForest, RecordedLinesGetTheIdsOfLinesInsertedAtOnce) {
  // Two forests over one table, their lines interleaved as in a PPD, and
  // the table used directly between them: recording the texts and interning
  // them on first use gives every text the id it gets when each line is
  // interned as it comes.
  const char* lines[][4] = {{"*Duplex", "", "*InputSlot", "Manual"},
                            {"*PageSize", "A4", "*Duplex", ""},
                            {"*Duplex", "", "*InputSlot", "Manual"},
                            {"*Staple", "On", "*Media", "Film"}};
  CStringSoup atOnce, later;
  ConstraintForest constraints[2], recorded[2];
  for (int i = 0; i < 4; ++i) {
    const char* const* l = lines[i];
    int32_t ids[4];
    // O2, K2, O1, K1, as a constraint line interns them.
    for (int t : {3, 2, 1, 0}) ids[t] = atOnce.Insert(l[t]);
    constraints[i % 2].insert(ids[0], ids[1], ids[2], ids[3]);
    int32_t numbers[4];
    for (int t : {3, 2, 1, 0}) numbers[t] = later.Record(l[t]);
    recorded[i % 2].insertRecorded(later, numbers[0], numbers[1], numbers[2], numbers[3]);
    // A text interned directly on both tables between two lines must get the same id from each.
    // This shows that recording kept later's next id in step with atOnce's.
    if (i == 1) {
      EXPECT_EQ(atOnce.Insert("between"), later.Insert("between"));
    }
  }
  ASSERT_EQ(later.size(), atOnce.size());
  for (uint32_t id = 0; id < atOnce.size(); ++id) EXPECT_STREQ(later.Find(int32_t(id)), atOnce.Find(int32_t(id)));
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(recorded[f].size(), constraints[f].size());
    // Every id is tried as K1 and as O1, so the forests are compared tree by tree and list by
    // list, including which ids have no entry.
    for (uint32_t k1 = 0; k1 < atOnce.size(); ++k1) {
      const KeyConstraintTree* a = constraints[f].Find(int32_t(k1));
      const KeyConstraintTree* b = recorded[f].Find(int32_t(k1));
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (!a) continue;
      for (uint32_t o1 = 0; o1 < atOnce.size(); ++o1) {
        const ItemConstraintList* x = a->Find(int32_t(o1));
        const ItemConstraintList* y = b->Find(int32_t(o1));
        ASSERT_EQ(x == nullptr, y == nullptr);
        if (x) {
          EXPECT_EQ(x->Pairs(), y->Pairs());
        }
      }
    }
  }
  // Recording a null text and asking for the id of record number -1 both give -1.
  EXPECT_EQ(later.Record(nullptr), -1);
  EXPECT_EQ(later.IdOfRecorded(-1), -1);
}

// Ids stay equal to the insertion order across 20000 texts. Every 97th text is looked up and
// inserted again without changing the size.
TEST(CStringSoup, ThousandsOfTextsKeepTheirIds) {
  CStringSoup soup;
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(soup.Insert(("text" + std::to_string(i)).c_str()), i);
  for (int i = 0; i < 20000; i += 97) {
    EXPECT_EQ(soup.Find(("text" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(soup.Insert(("text" + std::to_string(i)).c_str()), i);
  }
  EXPECT_EQ(soup.Find("text20000"), -1);
  EXPECT_EQ(soup.size(), 20000u);
}

// Creating a ConstraintStrings publishes its table, and the newest one wins. The global must start
// null, so no earlier test may leave a table published.
TEST(ConstraintStrings, EachDocumentOwnsItsTable) {
  EXPECT_EQ(gConstraintStrings, nullptr);
  auto first = std::make_unique<ConstraintStrings>();
  EXPECT_EQ(gConstraintStrings, first->Table());
  first->Table()->Insert("kept");
  auto second = std::make_unique<ConstraintStrings>();
  EXPECT_EQ(gConstraintStrings, second->Table());
  // Deleting the older document leaves the newer one's table published.
  first.reset();
  // second's table is still empty, because "kept" went only into first's table.
  EXPECT_EQ(gConstraintStrings, second->Table());
  EXPECT_EQ(gConstraintStrings->size(), 0u);
  second.reset();
  EXPECT_EQ(gConstraintStrings, nullptr);

  // And deleting the newer one first never frees the older one's table.
  auto older = std::make_unique<ConstraintStrings>();
  older->Table()->Insert("older");
  auto newer = std::make_unique<ConstraintStrings>();
  newer.reset();
  // Deleting the newer table sets the global to null; the older table is not published again.
  EXPECT_EQ(gConstraintStrings, nullptr);
  EXPECT_STREQ(older->Table()->Find(0), "older");
}

// Inserts are appended in any order and leave the map unsorted. EndInsertion sorts by byte value,
// so upper-case keys come before lower-case ones, and duplicate keys are kept.
TEST(KeywordTo_PPDControl, SortsByteWise) {
  KeywordTo_PPDControl map;
  EXPECT_TRUE(map.Sorted());
  // Stand-ins for controls: the map never touches them.
  auto control = [](uintptr_t n) { return reinterpret_cast<PPDXControl*>(n * 16); };
  uintptr_t n = 1;
  for (const char* keyword : {"PageSize", "Duplex", "duplex", "InputSlot", "Duplex"}) {
    map.insert(keyword, control(n++));
  }
  // A null keyword is not stored, so only five of the six inserts count.
  map.insert(nullptr, control(n));
  EXPECT_FALSE(map.Sorted());
  ASSERT_EQ(map.size(), 5u);
  map.EndInsertion();
  EXPECT_TRUE(map.Sorted());
  std::vector<std::string> keys;
  for (size_t i = 0; i < map.size(); ++i) keys.push_back(map.At(i)->first.get());
  EXPECT_EQ(keys, (std::vector<std::string>{"Duplex", "Duplex", "InputSlot", "PageSize", "duplex"}));
  // InputSlot was the fourth insert and duplex the third, so each key moved to its sorted place
  // together with its control.
  EXPECT_EQ(map.At(2)->second, control(4)) << "each keyword keeps its control";
  EXPECT_EQ(map.At(4)->second, control(3));
  // After DeleteKeyVector the map is empty and ignores later inserts, and EndInsertion can still
  // be called on it.
  map.DeleteKeyVector();
  EXPECT_EQ(map.size(), 0u);
  map.insert("Late", control(1));
  EXPECT_EQ(map.size(), 0u) << "nothing once the entries are gone";
  map.EndInsertion();
}

}  // namespace
