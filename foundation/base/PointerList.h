// PointerList: a doubly linked list of untyped pointers between two sentinel
// nodes. The list never owns the data it holds. One thread at a time.
// Nodes come from blocks the list keeps (a model's lists hold up to hundreds
// of thousands of elements: one allocation per node was a third of a
// parse's allocations); a node stays where it is until it is erased.
#pragma once

#include <cstdint>

class PNode {
 public:
  explicit PNode(const void* data = nullptr) : mData(data), mPrevious(nullptr), mNext(nullptr) {}

  const void* mData;
  PNode* mPrevious;
  PNode* mNext;
};

class PointerListItr {
 public:
  PointerListItr(PNode* node = nullptr) : mNode(node) {}
  // The node's data; null when the iterator stands on no node.
  void* operator*() const { return mNode ? const_cast<void*>(mNode->mData) : nullptr; }
  PointerListItr& operator++();
  PointerListItr operator++(int);
  PointerListItr& operator--();
  bool operator==(const PointerListItr& other) const { return mNode == other.mNode; }
  bool operator!=(const PointerListItr& other) const { return mNode != other.mNode; }
  PNode* Node() const { return mNode; }

 private:
  PNode* mNode;
};

class ConstPointerListItr {
 public:
  ConstPointerListItr(const PNode* node = nullptr) : mNode(node) {}
  const void* operator*() const { return mNode ? mNode->mData : nullptr; }
  ConstPointerListItr& operator++();
  ConstPointerListItr operator++(int);
  bool operator==(const ConstPointerListItr& other) const { return mNode == other.mNode; }
  bool operator!=(const ConstPointerListItr& other) const { return mNode != other.mNode; }
  const PNode* Node() const { return mNode; }

 private:
  const PNode* mNode;
};

class PointerList {
 public:
  PointerList();
  PointerList(const PointerList& other);
  ~PointerList();
  // Nothing for self-assignment; otherwise this list becomes a copy of other's
  // pointers, in order.
  PointerList& operator=(const PointerList& other);

  PointerListItr Begin() { return PointerListItr(mHead.mNext); }
  PointerListItr End() { return PointerListItr(&mTail); }
  ConstPointerListItr Begin() const { return ConstPointerListItr(mHead.mNext); }
  ConstPointerListItr End() const { return ConstPointerListItr(&mTail); }

  int32_t Size() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  // The data of the last node; null when empty.
  void* Back() const;

  PointerListItr PushBack(const void* data);
  // A new node before position; an iterator without node (and no change) when
  // the node cannot be allocated or position is no insertion point.
  PointerListItr InsertBefore(PointerListItr position, const void* data);
  // Removes position's node and returns an iterator at its successor. An
  // iterator without node erases nothing and yields Begin(); the sentinels are
  // never erased.
  PointerListItr Erase(PointerListItr position);
  void PopFront();
  void PopBack();
  void MakeEmpty();

 private:
  struct Block;
  PNode* NewNode(const void* data);
  void ReleaseBlocks();

  int32_t mCount;
  PNode mHead;  // sentinel: mHead.mNext is the first node
  PNode mTail;  // sentinel: mTail.mPrevious is the last node
  Block* mBlocks = nullptr;     // newest first
  int32_t mUnused = 0;          // nodes of mBlocks never handed out yet
  PNode* mFree = nullptr;       // erased nodes, chained through mNext
};
