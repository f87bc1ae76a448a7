#include "base/PtrLinkList.h"

LinkElement_Dual::~LinkElement_Dual() = default;

LinkElementDualIterator::LinkElementDualIterator(PtrLinkList& list) : mCurrent(list.First()) {}

LinkElement_Dual* LinkElementDualIterator::operator++() {
  if (mCurrent) mCurrent = mCurrent->Next();
  return mCurrent;
}

PtrLinkList::PtrLinkList(LinkElement_Dual* first)
    : mFirst(nullptr), mLast(nullptr), mCount(0), mStatus(true) {
  if (first) mStatus = add(first);
}

PtrLinkList::~PtrLinkList() { deleteAll(); }

void PtrLinkList::deleteAll() {
  // Unlinked before it goes, so that an element's destructor never sees a
  // list that still holds it.
  while (LinkElement_Dual* element = mFirst) {
    mFirst = element->mNext;
    if (mFirst) mFirst->mPrevious = nullptr;
    else mLast = nullptr;
    --mCount;
    delete element;
  }
  mCursor = LinkElementDualIterator();
}

bool PtrLinkList::add(LinkElement_Dual* element) {
  // An element in a list already would have its links rewired and be deleted
  // by two owners.
  if (!element || element->mOwner) return false;
  element->mOwner = this;
  if (mLast) {
    mLast->mNext = element;
    element->mPrevious = mLast;
    element->mNext = nullptr;
  } else {
    mFirst = element;
  }
  mLast = element;
  ++mCount;
  return true;
}
