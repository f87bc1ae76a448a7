#include "base/PointerList.h"

#include <new>

PNode::~PNode() {
  mPrevious = nullptr;
  mNext = nullptr;
}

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

PointerList::PointerList() : mCount(0) {
  mHead.mNext = &mTail;
  mTail.mPrevious = &mHead;
}

PointerList::PointerList(const PointerList& other) : PointerList() { *this = other; }

PointerList::~PointerList() { MakeEmpty(); }

PointerList& PointerList::operator=(const PointerList& other) {
  if (this == &other) return *this;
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
  if (!next || next == &mHead) return PointerListItr();
  PNode* node = new (std::nothrow) PNode(data);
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
  delete node;
  --mCount;
  return PointerListItr(next);
}

void PointerList::PopFront() {
  if (mCount) Erase(Begin());
}

void PointerList::PopBack() {
  if (mCount) Erase(PointerListItr(mTail.mPrevious));
}

void PointerList::MakeEmpty() {
  while (mCount) PopFront();
}
