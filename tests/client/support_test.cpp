/*
 * Exercises the client's support structures through their public calls: counting and lock
 * semaphores, a growing ring queue of pointers, a sorted pointer set, a red-black tree ordered by
 * caller comparators, and the heap helpers. Each test builds its object, drives it through normal,
 * boundary and failing inputs, checks the visible fields, and frees it. Death tests expect
 * argument checks to abort with their condition text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client/api/heap.h"
#include "client/api/mutex.h"
#include "client/api/queue.h"
#include "client/api/rbtree.h"
#include "client/api/sorted_set.h"

namespace {

TEST(Mutex, CountingKindCountsUpAndLockKindStaysAtOne) {
  meltrin_mutex* signal = mutex_create(MELTRIN_MUTEX_COUNTING);
  ASSERT_NE(signal, nullptr);
  // A counting semaphore starts with one available, so two gives make three: exactly three
  // trytakes pass and the fourth returns -1 without blocking.
  EXPECT_EQ(mutex_give(signal), 0);
  EXPECT_EQ(mutex_give(signal), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mutex_trytake(signal), 0) << i;
  EXPECT_EQ(mutex_trytake(signal), -1);
  mutex_destroy(signal);

  meltrin_mutex* lock = mutex_create(MELTRIN_MUTEX_LOCK);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(mutex_give(lock), -1);  // already available: stays at one
  EXPECT_EQ(mutex_take(lock), 0);
  EXPECT_EQ(mutex_trytake(lock), -1);
  EXPECT_EQ(mutex_give(lock), 0);
  EXPECT_EQ(mutex_trytake(lock), 0);
  mutex_destroy(lock);
  // The test requires mutex_destroy to accept a null pointer.
  mutex_destroy(nullptr);
}

TEST(Mutex, TimedTakeRunsOutOnATakenLock) {
  meltrin_mutex* lock = mutex_create(MELTRIN_MUTEX_LOCK);
  ASSERT_EQ(mutex_take(lock), 0);
  auto start = std::chrono::steady_clock::now();
  // With the lock held, the call with 0 and 50000 must report MELTRIN_MUTEX_TIMEOUT, and only
  // after at least 45 ms.
  EXPECT_EQ(mutex_take_timed(lock, 0, 50000), MELTRIN_MUTEX_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  mutex_give(lock);
  EXPECT_EQ(mutex_take_timed(lock, 16, 0), 0);
  mutex_destroy(lock);
}

// What every call's end does: the worker gives the call's done semaphore,
// and a waiter that passes frees it (with the call's record) at once. The
// giver must be done with it by then; the thread sanitizer sees it if not.
TEST(Mutex, AWaiterMayDestroyWhatItWasGivenAtOnce) {
  // Two hundred rounds raise the chance that the waiter frees the semaphore while the main
  // thread's give is still returning.
  for (int round = 0; round < 200; ++round) {
    meltrin_mutex* done = mutex_create(MELTRIN_MUTEX_COUNTING);
    ASSERT_NE(done, nullptr);
    ASSERT_EQ(mutex_take(done), 0);
    std::thread waiter([done] {
      EXPECT_EQ(mutex_take(done), 0);
      EXPECT_EQ(mutex_give(done), 0);
      mutex_destroy(done);
    });
    EXPECT_EQ(mutex_give(done), 0);
    waiter.join();
  }
}

TEST(Queue, HandsElementsBackInOrderWhileGrowing) {
  meltrin_queue* q = q_new(2, 2);
  int values[7];
  // Interleave so the ring wraps before it grows.
  q_enq(q, &values[0]);
  q_enq(q, &values[1]);
  EXPECT_EQ(q_dq(q), &values[0]);
  // Trace with size 2: the slots hold 0 and 1, dequeuing 0 frees the front, 2 wraps into it, and 3
  // arrives with the ring full and wrapped, forcing growth; the dequeues must then give 1 to 6.
  for (int i = 2; i < 7; ++i) q_enq(q, &values[i]);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(q_dq(q), &values[i]) << i;
  EXPECT_EQ(q->num_elems, 0);
  q_delete(q);

  meltrin_queue* defaults = q_new(0, 0);
  EXPECT_EQ(defaults->size, 64);
  EXPECT_EQ(defaults->increment, 64);
  q_delete(defaults);
}

TEST(QueueDeathTest, TakingFromAnEmptyQueueStops) {
  meltrin_queue* q = q_new(2, 2);
  // The abort happens in the death test's child process, so the parent still owns q and deletes
  // it.
  EXPECT_DEATH(q_dq(q), "q->num_elems>0");
  q_delete(q);
}

// Orders pointers by address and answers -1, 0 or 1 from comparisons, not from a difference that
// could overflow int.
int compareAddresses(const void* a, const void* b) {
  auto x = reinterpret_cast<uintptr_t>(a);
  auto y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(SortedSet, KeepsOrderRefusesDuplicatesAndDoubles) {
  meltrin_set set;
  ASSERT_EQ(set_create(&set, compareAddresses, 256, SET_INCREMENT_DOUBLE), 0);
  std::vector<char> storage(300);
  // Adds storage[299] down to storage[45], 255 pointers in falling address order, so each lands at
  // the front; 255 items fit in 256 slots without growing.
  for (int i = 299; i >= 45; --i) ASSERT_EQ(set_add(&set, &storage[i]), 0);
  EXPECT_EQ(set.num_items, 255);
  EXPECT_EQ(set.size, 256);
  EXPECT_EQ(set_add(&set, &storage[100]), -2);
  EXPECT_EQ(set.num_items, 255);
  for (int i = 1; i < set.num_items; ++i) EXPECT_LT(set.items[i - 1], set.items[i]);
  EXPECT_TRUE(set_is_member(&set, &storage[45]));
  EXPECT_FALSE(set_is_member(&set, &storage[44]));
  // storage[44] lies below every member, so with true set_find answers its insertion point 0, and
  // with false it answers -1 for an absent item.
  EXPECT_EQ(set_find(&set, &storage[44], true), 0);
  EXPECT_EQ(set_find(&set, &storage[44], false), -1);
  EXPECT_EQ(set_delete(&set, &storage[45]), 0);
  EXPECT_EQ(set_delete(&set, &storage[45]), -1);
  EXPECT_EQ(set.items[0], &storage[46]);
  set_destroy(&set);
}

TEST(SortedSet, RoomDoublesWhenTheLastFreeSlotIsReached) {
  meltrin_set set;
  ASSERT_EQ(set_create(&set, compareAddresses, 256, SET_INCREMENT_DOUBLE), 0);
  std::vector<char> storage(256);
  for (int i = 0; i < 255; ++i) set_add(&set, &storage[i]);
  EXPECT_EQ(set.size, 256);
  // The 256th item fills the last free slot, and the size doubles to 512.
  set_add(&set, &storage[255]);
  EXPECT_EQ(set.size, 512);
  set_destroy(&set);
  ASSERT_EQ(set_create(&set, compareAddresses, 0, 3), 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(set_add(&set, &storage[i]), 0);
  EXPECT_EQ(set.num_items, 10);
  set_destroy(&set);
}

TEST(SortedSetDeathTest, BadArgumentsStop) {
  meltrin_set set;
  EXPECT_DEATH(set_create(&set, compareAddresses, -1, 0), "initial_size>=0");
  EXPECT_DEATH(set_create(&set, compareAddresses, 1, -5), "increment_size");
}

int compareText(const void* key, const void* stored) {
  return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(stored));
}

// Checks the red-black rules below node; returns the black height.
int blackHeight(rbt_node* n) {
  if (n == rbt_get_NIL()) return 1;
  if (n->colour == RBT_RED) {
    EXPECT_EQ(n->left->colour, RBT_BLACK);
    EXPECT_EQ(n->right->colour, RBT_BLACK);
  }
  if (n->left != rbt_get_NIL()) {
    EXPECT_EQ(n->left->parent, n);
  }
  if (n->right != rbt_get_NIL()) {
    EXPECT_EQ(n->right->parent, n);
  }
  int l = blackHeight(n->left);
  int r = blackHeight(n->right);
  EXPECT_EQ(l, r);
  return l + (n->colour == RBT_BLACK ? 1 : 0);
}

// Frees children first, since n's links are read before n itself is freed.
void freeTree(rbt_node* n) {
  if (n == rbt_get_NIL()) return;
  freeTree(n->left);
  freeTree(n->right);
  rbt_freenode(n);
}

TEST(RedBlackTree, BalancedInsertFindAndReplace) {
  rbt_node* root = rbt_get_NIL();
  std::vector<std::string> keys;
  // 37 and 200 share no factor, so i*37 mod 200 visits each of 0..199 once in scrambled order,
  // e.g. i=1 gives key37 and i=6 gives key22 (222 mod 200).
  for (int i = 0; i < 200; ++i) keys.push_back("key" + std::to_string((i * 37) % 200));
  for (auto& k : keys) ASSERT_EQ(rbt_insert(&root, k.data(), compareText, false), k.data());
  EXPECT_EQ(root->colour, RBT_BLACK);
  EXPECT_EQ(root->parent, rbt_get_NIL());
  blackHeight(root);
  for (auto& k : keys) EXPECT_EQ(rbt_find(root, k.c_str(), compareText), k.data());
  EXPECT_EQ(rbt_find(root, "absent", compareText), nullptr);

  std::string again = "key7";
  // A duplicate without replace returns nullptr and keeps the old key; with replace it returns the
  // old stored pointer and stores the new one.
  EXPECT_EQ(rbt_insert(&root, again.data(), compareText, false), nullptr);
  void* old = rbt_find(root, "key7", compareText);
  EXPECT_EQ(rbt_insert(&root, again.data(), compareText, true), old);
  EXPECT_EQ(rbt_find(root, "key7", compareText), again.data());
  EXPECT_EQ(rbt_get_NIL()->colour, RBT_BLACK);
  freeTree(root);

  // A null root must work as an empty tree for both find and insert.
  rbt_node* empty = nullptr;
  EXPECT_EQ(rbt_find(empty, "x", compareText), nullptr);
  char x[] = "x";
  EXPECT_EQ(rbt_insert(&empty, x, compareText, false), x);
  freeTree(empty);
}

TEST(Heap, BlocksAreZeroedAndStrdupHandlesNullAndEmpty) {
  auto* block = static_cast<unsigned char*>(meltrin_core_malloc(64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  meltrin_core_free(block);
  EXPECT_EQ(meltrin_core_strdup(nullptr), nullptr);
  char* empty = meltrin_core_strdup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  meltrin_core_free(empty);
  // SIZE_MAX times 16 overflows size_t, so the test expects calloc to return nullptr.
  EXPECT_EQ(meltrin_core_calloc(SIZE_MAX, 16), nullptr);
  meltrin_core_free(nullptr);
  struct timeval tv {};
  EXPECT_EQ(multios_gettimeofday(&tv, nullptr), 0);
  // The seconds must exceed a fixed floor, so an unset zeroed struct would fail.
  EXPECT_GT(tv.tv_sec, 1600000000);
}

}  // namespace
