/*
 * Keeps untyped pointers in a doubly linked chain between head and tail sentinels, taking nodes
 * from blocks of growing size. NewNode reuses an erased node from the free chain, else the newest
 * block's next unused slot, else a new block. Erase puts a node on the free chain, or releases
 * every block once the list is empty. Copies push the other list's pointers one by one.
 */
#include "base/PointerList.h"

#include <cstddef>
#include <new>

// Blocks double from 2 nodes to 512: a short list costs little, a long one
// one allocation per 512 nodes.
struct PointerList::Block {
  Block* next;
  int32_t capacity;
  // Nodes start right after the header; the static_assert in NewNode keeps them aligned.
  PNode* Nodes() { return reinterpret_cast<PNode*>(this + 1); }
};

namespace {
constexpr int32_t kFirstBlock = 2;
// Block capacities run 2, 4, 8, 16, 32, and then 32 for each further block.
constexpr int32_t kLargestBlock = 32;
}  // namespace

PointerListItr& PointerListItr::operator++() {
  if (mNode) mNode = mNode->mNext;
  return *this;
}

PointerListItr PointerListItr::operator++(int) {
  PointerListItr old = *this;
  ++*this;
  return old;
}

PointerListItr& PointerListItr::operator--() {
  if (mNode) mNode = mNode->mPrevious;
  return *this;
}

ConstPointerListItr& ConstPointerListItr::operator++() {
  if (mNode) mNode = mNode->mNext;
  return *this;
}

ConstPointerListItr ConstPointerListItr::operator++(int) {
  ConstPointerListItr old = *this;
  ++*this;
  return old;
}

// An empty list links the sentinels to each other. Their outer links stay null, so stepping past
// either end yields an iterator without node.
PointerList::PointerList() : mCount(0) {
  mHead.mNext = &mTail;
  mTail.mPrevious = &mHead;
}

PointerList::PointerList(const PointerList& other) : PointerList() { *this = other; }

PointerList::~PointerList() { ReleaseBlocks(); }

PointerList& PointerList::operator=(const PointerList& other) {
  if (this == &other) return *this;
  // Emptying first releases this list's blocks, so the copy fills fresh ones.
  MakeEmpty();
  for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it) PushBack(*it);
  return *this;
}

void* PointerList::Back() const {
  return mCount ? const_cast<void*>(mTail.mPrevious->mData) : nullptr;
}

PointerListItr PointerList::PushBack(const void* data) { return InsertBefore(End(), data); }

PointerListItr PointerList::InsertBefore(PointerListItr position, const void* data) {
  PNode* next = position.Node();
  // Inserting before the head would put a node outside the sentinels.
  if (!next || next == &mHead) return PointerListItr();
  PNode* node = NewNode(data);
  if (!node) return PointerListItr();
  node->mPrevious = next->mPrevious;
  node->mNext = next;
  next->mPrevious->mNext = node;
  next->mPrevious = node;
  ++mCount;
  return PointerListItr(node);
}

PointerListItr PointerList::Erase(PointerListItr position) {
  PNode* node = position.Node();
  if (!node) return Begin();
  if (node == &mHead || node == &mTail) return End();
  PNode* next = node->mNext;
  node->mPrevious->mNext = next;
  next->mPrevious = node->mPrevious;
  --mCount;
  // The returned iterator is then the tail sentinel, which lives in the list itself, not in a
  // block.
  if (mCount == 0) {
    ReleaseBlocks();  // a list filled and drained gives its memory back
  } else {
    node->mData = nullptr;
    node->mNext = mFree;
    mFree = node;
  }
  return PointerListItr(next);
}

void PointerList::PopFront() {
  if (mCount) Erase(Begin());
}

void PointerList::PopBack() {
  if (mCount) Erase(PointerListItr(mTail.mPrevious));
}

void PointerList::MakeEmpty() {
  ReleaseBlocks();
  mCount = 0;
  mHead.mNext = &mTail;
  mTail.mPrevious = &mHead;
}

PNode* PointerList::NewNode(const void* data) {
  PNode* node = mFree;
  if (node) {
    mFree = node->mNext;
  } else {
    if (mUnused == 0) {
      static_assert(sizeof(Block) % alignof(PNode) == 0);
      const int32_t capacity = mBlocks ? (mBlocks->capacity < kLargestBlock ? 2 * mBlocks->capacity : kLargestBlock)
                                       : kFirstBlock;
      void* memory = ::operator new(sizeof(Block) + size_t(capacity) * sizeof(PNode), std::nothrow);
      if (!memory) return nullptr;
      mBlocks = new (memory) Block{mBlocks, capacity};
      mUnused = capacity;
    }
    // Slots are handed out front to back: a fresh 8-node block gives index 0 with mUnused 8, then
    // index 1 with mUnused 7.
    node = mBlocks->Nodes() + (mBlocks->capacity - mUnused--);
  }
  return new (node) PNode(data);
}

void PointerList::ReleaseBlocks() {
  while (mBlocks) {
    Block* next = mBlocks->next;
    ::operator delete(mBlocks);
    mBlocks = next;
  }
  mUnused = 0;
  mFree = nullptr;
}
