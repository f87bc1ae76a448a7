/*
 * Tests two pointer lists. PointerList is walked with iterators up to an end sentinel, and its
 * contents are compared as the ints its pointers point to. PtrLinkList takes ownership of
 * LinkElement_Dual elements and deletes them. A long random run checks PointerList against
 * std::list as a model. Tracked records each destructor's id in a shared log, so tests can see
 * which elements were deleted, how often and in what order.
 */
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

#include "base/PointerList.h"
#include "base/PtrLinkList.h"

namespace {

// Every stored pointer is read as an int, so only lists of int addresses may be passed; an empty
// list gives an empty vector.
std::vector<int> contents(const PointerList& list) {
  std::vector<int> out;
  for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it)
    out.push_back(*static_cast<const int*>(*it));
  return out;
}

TEST(PointerList, EmptyList) {
  PointerList list;
  EXPECT_TRUE(list.Begin() == list.End());
  EXPECT_EQ(list.Back(), nullptr);
  // Popping from an empty list is expected to do nothing, so Empty still holds after both pops.
  list.PopFront();
  list.PopBack();
  EXPECT_TRUE(list.Empty());
  // On an empty list Begin equals End, so erasing a default-made iterator is expected to give back
  // that same position.
  EXPECT_TRUE(list.Erase(PointerListItr()) == list.Begin());
  EXPECT_TRUE(list.Erase(list.End()) == list.End()) << "the sentinel is never erased";
}

TEST(PointerList, InsertEraseAndWalk) {
  int v[5] = {0, 1, 2, 3, 4};
  PointerList list;
  PointerListItr two = list.PushBack(&v[2]);
  list.PushBack(&v[4]);
  // InsertBefore puts the value ahead of the node two names, giving 1,2,4; inserting before End
  // appends, which is why 3 ends up after 4.
  list.InsertBefore(two, &v[1]);
  list.InsertBefore(list.Begin(), &v[0]);
  list.InsertBefore(list.End(), &v[3]);
  EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 2, 4, 3}));
  EXPECT_EQ(list.Back(), &v[3]);

  // Erase the odd values while walking.
  for (PointerListItr it = list.Begin(); it != list.End();) {
    // Erase returns the node after the one removed, so the loop only advances when nothing was
    // erased: 0,1,2,4,3 loses 1 and 3.
    if (*static_cast<int*>(*it) % 2) it = list.Erase(it);
    else ++it;
  }
  EXPECT_EQ(contents(list), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(list.Size(), 3);

  PointerListItr last = list.End();
  --last;
  EXPECT_EQ(*last, &v[4]);
  // Postfix increment hands back the old position: old still names 4 while last has moved on to
  // End.
  PointerListItr old = last++;
  EXPECT_TRUE(last == list.End());
  EXPECT_EQ(*old, &v[4]);

  list.PopFront();
  list.PopBack();
  EXPECT_TRUE(list.Erase(list.Begin()) == list.End()) << "erasing the only node";
  EXPECT_TRUE(list.Empty());
}

TEST(PointerList, AssignmentCopiesPointers) {
  int a = 1, b = 2;
  PointerList list;
  list.PushBack(&a);
  list.PushBack(&b);
  // Self-assignment must keep both pointers rather than emptying the list first.
  list = list;
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2}));
  PointerList other;
  other.PushBack(&b);
  other = list;
  EXPECT_EQ(contents(other), (std::vector<int>{1, 2}));
  // The copy must not share nodes with list: MakeEmpty on list leaves the copy's 1,2 untouched.
  PointerList copy(list);
  list.MakeEmpty();
  EXPECT_EQ(contents(copy), (std::vector<int>{1, 2}));
}

// Nodes come from the list's blocks and erased ones are reused: a long run
// of inserts and erases anywhere, draining to empty and filling again, keeps
// the order a plain list keeps, and a node not erased stays where it is
// while the list grows past many blocks.
TEST(PointerList, LongRunsOfInsertsAndErasesKeepOrderAndNodes) {
  std::vector<int> values(4000);
  for (int i = 0; i < int(values.size()); ++i) values[size_t(i)] = i;
  std::mt19937 random(7);
  PointerList list;
  std::list<int> model;
  auto check = [&] {
    ASSERT_EQ(list.Size(), int32_t(model.size()));
    EXPECT_EQ(contents(list), std::vector<int>(model.begin(), model.end()));
  };
  // Round 1 drains with MakeEmpty, the others erase node by node, so both ways of emptying are
  // followed by a refill from reused nodes.
  for (int round = 0; round < 3; ++round) {
    PointerListItr first = list.PushBack(&values[0]);
    model.push_back(0);
    for (int step = 1; step < 3000; ++step) {
      const int v = int(random() % values.size());
      switch (random() % 4) {
        case 0:
        case 1:
          list.PushBack(&values[size_t(v)]);
          model.push_back(v);
          break;
        case 2:
          list.InsertBefore(list.Begin(), &values[size_t(v)]);
          model.push_front(v);
          break;
        default:
          // A node holding &values[0] is never popped from either end, so the node first names
          // survives every round for the check below.
          if (list.Size() > 1 && *list.Begin() != &values[0]) {
            list.PopFront();
            model.pop_front();
          } else if (list.Back() != &values[0]) {
            list.PopBack();
            model.pop_back();
          }
      }
    }
    check();
    EXPECT_EQ(*first, &values[0]) << "a node not erased stays put";
    if (round == 1) {
      list.MakeEmpty();
      model.clear();
    } else {
      for (PointerListItr it = list.Begin(); it != list.End();) it = list.Erase(it);
      model.clear();
    }
    check();
  }
  // Copying an emptied list and then pushing into the original must leave the copy empty.
  PointerList copy(list);
  list.PushBack(&values[1]);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(contents(list), std::vector<int>{1});
}

struct Tracked : LinkElement_Dual {
  Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
  ~Tracked() override { log.push_back(id); }
  std::vector<int>& log;
  int id;
};

TEST(PtrLinkList, DeletesEachElementOnceInOrder) {
  std::vector<int> log;
  {
    // The list starts out owning the element passed to its constructor.
    PtrLinkList list(new Tracked(log, 1));
    EXPECT_TRUE(list.Status());
    EXPECT_TRUE(list.add(new Tracked(log, 2)));
    EXPECT_TRUE(list.add(new Tracked(log, 3)));
    EXPECT_EQ(list.Count(), 3);
    LinkElementDualIterator it(list);
    EXPECT_EQ(static_cast<Tracked*>(it.Current())->id, 1);
    EXPECT_EQ(static_cast<Tracked*>(++it)->id, 2);
    EXPECT_EQ(static_cast<Tracked*>(++it)->id, 3);
    // Past the last element the iterator keeps returning null instead of wrapping round.
    EXPECT_EQ(++it, nullptr);
    EXPECT_EQ(++it, nullptr);
    // With three elements, both of these are the middle one.
    EXPECT_EQ(list.Last()->Previous(), list.First()->Next());
  }
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(PtrLinkList, RefusesNullAndElementsOfAList) {
  std::vector<int> log;
  {
    // A list made from null still reports a good status; it is simply empty.
    PtrLinkList empty(nullptr);
    EXPECT_TRUE(empty.Status());
    EXPECT_FALSE(empty.add(nullptr));
    EXPECT_EQ(empty.Count(), 0);
    LinkElementDualIterator it(empty);
    EXPECT_EQ(it.Current(), nullptr);

    PtrLinkList list;
    PtrLinkList other;
    auto* element = new Tracked(log, 7);
    EXPECT_TRUE(list.add(element));
    EXPECT_FALSE(list.add(element)) << "a second add would make a cycle";
    EXPECT_FALSE(other.add(element)) << "two owners would delete it twice";
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(other.Count(), 0);
  }
  // Only one add succeeded, so the element is deleted exactly once, by list.
  EXPECT_EQ(log, std::vector<int>{7});
}

TEST(PtrLinkList, DeleteAllEmptiesTheListForReuse) {
  std::vector<int> log;
  PtrLinkList list;
  list.add(new Tracked(log, 1));
  list.add(new Tracked(log, 2));
  // deleteAll deletes in list order and leaves First and Last null.
  list.deleteAll();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  // A second deleteAll on the emptied list is expected to do nothing before the list is reused.
  list.deleteAll();
  EXPECT_TRUE(list.add(new Tracked(log, 3)));
  EXPECT_EQ(list.First(), list.Last());
  EXPECT_EQ(list.First()->Previous(), nullptr);
}

}  // namespace
