// PtrLinkList: an owning, intrusive, doubly linked list of elements derived
// from LinkElement_Dual. The list deletes its elements when it is destroyed.
// One thread at a time.
#pragma once

#include <cstdint>

class PtrLinkList;

class LinkElement_Dual {
 public:
  LinkElement_Dual() : mNext(nullptr), mPrevious(nullptr), mOwner(nullptr) {}
  virtual ~LinkElement_Dual();
  LinkElement_Dual(const LinkElement_Dual&) = delete;
  LinkElement_Dual& operator=(const LinkElement_Dual&) = delete;

  LinkElement_Dual* Next() const { return mNext; }
  LinkElement_Dual* Previous() const { return mPrevious; }

 private:
  friend class PtrLinkList;
  LinkElement_Dual* mNext;
  LinkElement_Dual* mPrevious;
  PtrLinkList* mOwner;  // the list that owns this element, if any
};

class LinkElementDualIterator {
 public:
  // Stands on no element.
  LinkElementDualIterator() : mCurrent(nullptr) {}
  // Stands on the list's first element (null for an empty list).
  explicit LinkElementDualIterator(PtrLinkList& list);
  ~LinkElementDualIterator() {}

  // Moves to the next element (stays on null) and returns it.
  LinkElement_Dual* operator++();
  LinkElement_Dual* Current() const { return mCurrent; }

 private:
  LinkElement_Dual* mCurrent;
};

class PtrLinkList {
 public:
  // Empty; when first is given it is added, and Status() is the add's result.
  explicit PtrLinkList(LinkElement_Dual* first = nullptr);
  virtual ~PtrLinkList();
  PtrLinkList(const PtrLinkList&) = delete;
  PtrLinkList& operator=(const PtrLinkList&) = delete;

  // Appends element and takes ownership of it. False for null and for an
  // element that already belongs to a list (this one included).
  bool add(LinkElement_Dual* element);
  // Deletes every element, first to last, and leaves the list empty.
  void deleteAll();

  LinkElement_Dual* First() const { return mFirst; }
  LinkElement_Dual* Last() const { return mLast; }
  int32_t Count() const { return mCount; }
  bool Status() const { return mStatus; }

 protected:
  LinkElementDualIterator mCursor;  // for subclasses' walks

 private:
  LinkElement_Dual* mFirst;
  LinkElement_Dual* mLast;
  int32_t mCount;
  bool mStatus;
};
