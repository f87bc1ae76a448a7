/*
 * Keeps a pop-up's items in one array, moved out of a list of separately allocated items.
 * Selection lives in each item's selected flag, and mCurrent points into the array; DeleteItems
 * clears it together with the array, so it never outlives its item. Positions seen from outside
 * are 1-based, while mItemCursor and the array are 0-based.
 */
#include "ppd/PPDXPopupControl.h"

#include <cstring>

namespace {

// A null text never matches, not even another null.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

PPDXPopupControl::PPDXPopupControl(const char* keyword, const char* userName, PointerList& flags,
                                   const bool& visible, const bool& multipleSelection,
                                   PointerList& items, CString* defaultKeyword)
    : PPDXControl(keyword, userName, flags, nullptr, 0, visible),
      mMultiple(multipleSelection),
      mDefault(defaultKeyword) {
  SetType(kCntlPopup);
  TakeItems(items);
  // A default keyword the list lacks selects nothing, but in single selection it still deselects
  // every item.
  if (mDefault) SetKeywordSelect(*mDefault, true);
}

PPDXPopupControl::~PPDXPopupControl() { DeleteItems(); }

bool PPDXPopupControl::MakeItems(int32_t count) {
  DeleteItems();
  // A count of 0 or less leaves no array and still succeeds.
  if (count <= 0) return true;
  mItems.reset(new (std::nothrow) _PopupItem[size_t(count)]);
  if (!mItems) return false;
  mCount = count;
  return true;
}

void PPDXPopupControl::TakeItems(PointerList& items) {
  int32_t count = 0;
  // Only non-null entries are counted, so the array is exactly as long as the items moved into it.
  for (PointerListItr it = items.Begin(); it != items.End(); ++it) count += *it ? 1 : 0;
  // Out of memory the items are dropped, as when none could be listed.
  const bool made = MakeItems(count);
  _PopupItem* to = begin();
  for (PointerListItr it = items.Begin(); it != items.End(); ++it) {
    auto* from = static_cast<_PopupItem*>(*it);
    // Each listed item is deleted, whether or not it was moved; without an array the items are
    // lost.
    if (from && made) *to++ = std::move(*from);
    delete from;
  }
  items.MakeEmpty();
}

void PPDXPopupControl::DeleteItems() {
  mItems.reset();
  mItemPostScript.reset();
  mCount = 0;
  // With the cursor at -1, NextItem yields null until FirstItem is called.
  mItemCursor = -1;
  mCurrent = nullptr;
}

_PopupItem* PPDXPopupControl::FirstItem() {
  mItemCursor = 0;
  return mCount > 0 ? begin() : nullptr;
}

_PopupItem* PPDXPopupControl::NextItem() {
  // Example with 2 items: FirstItem gives index 0, NextItem gives index 1, then null with the
  // cursor at 2; further calls stay null.
  if (mItemCursor < 0 || mItemCursor >= mCount) return nullptr;
  ++mItemCursor;
  return mItemCursor < mCount ? begin() + mItemCursor : nullptr;
}

_PopupItem* PPDXPopupControl::ItemAt(int32_t position) const {
  // Position 1 is index 0; 0, negatives and positions past mCount give null.
  return position >= 1 && position <= mCount ? begin() + (position - 1) : nullptr;
}

_PopupItem* PPDXPopupControl::FindItem(const char* keyword) const {
  for (_PopupItem& item : *this) {
    if (SameText(item.Keyword(), keyword)) return &item;
  }
  return nullptr;
}

int32_t PPDXPopupControl::GetValue() const {
  for (int32_t i = 0; i < mCount; ++i) {
    if (mItems[size_t(i)].selected) return i + 1;
  }
  return 0;
}

void PPDXPopupControl::SetValue(int32_t position) {
  _PopupItem* chosen = ItemAt(position);
  // With a null chosen item every flag becomes false; mCurrent then keeps pointing at its old, now
  // deselected, item.
  for (_PopupItem& item : *this) item.selected = &item == chosen;
  if (chosen) mCurrent = chosen;
}

int32_t PPDXPopupControl::DefaultValue() const {
  if (!mDefault) return 0;
  for (int32_t i = 0; i < mCount; ++i) {
    if (SameText(mItems[size_t(i)].Keyword(), *mDefault)) return i + 1;
  }
  return 0;
}

bool PPDXPopupControl::SetKeywordSelect(const char* keyword, const bool& selected) {
  // Single selection visits every item: each match is set and the last one becomes current. With
  // multiple selection the first match ends the loop and the other items keep their flags.
  if (!keyword || mCount == 0) return false;
  bool found = false;
  for (_PopupItem& item : *this) {
    if (SameText(item.Keyword(), keyword)) {
      item.selected = selected;
      mCurrent = &item;
      found = true;
      if (mMultiple) break;
    } else if (!mMultiple) {
      item.selected = false;
    }
  }
  return found;
}

int32_t PPDXPopupControl::GetKeywordPSData(const char* keyword, unsigned char* buffer) const {
  if (!keyword) return 0;
  const _PopupItem* item = FindItem(keyword);
  if (!item) return 0;
  // A negative block length is treated as empty.
  const int32_t length = item->postScript.Length() < 0 ? 0 : item->postScript.Length();
  return GeneratePSOutputData(buffer, item->postScript.Data(), length, item->Keyword(), true);
}

int32_t PPDXPopupControl::PostScript(unsigned char* buffer) {
  if (!mCurrent) return 0;
  return GetKeywordPSData(mCurrent->Keyword(), buffer);
}

bool PPDXPopupControl::Rebuild(const char* userName, PointerList& items, CString* defaultKeyword) {
  // The current keyword is copied first, because DeleteItems frees the item mCurrent points into.
  std::unique_ptr<CString> chosen = mCurrent ? CopyText(mCurrent->Keyword()) : nullptr;
  const char* oldName = UserName();
  if (!(oldName && userName && std::strcmp(oldName, userName) == 0)) SetUserName(userName);
  DeleteItems();
  TakeItems(items);
  mDefault.reset(defaultKeyword);
  if (mDefault) SetKeywordSelect(*mDefault, true);
  // Only a choice the new list still offers replaces the default: selecting
  // a missing keyword would deselect the default item in single selection.
  if (chosen && FindItem(*chosen)) SetKeywordSelect(*chosen, true);
  return true;
}
