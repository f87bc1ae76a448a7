#include "ppd/PPDXPopupControl.h"

#include <cstring>

namespace {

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
  if (mDefault) SetKeywordSelect(*mDefault, true);
}

PPDXPopupControl::~PPDXPopupControl() { DeleteItems(); }

void PPDXPopupControl::TakeItems(PointerList& items) {
  for (PointerListItr it = items.Begin(); it != items.End(); ++it) {
    if (*it) mItems.PushBack(*it);
  }
  items.MakeEmpty();
}

void PPDXPopupControl::DeleteItems() {
  while (!mItems.Empty()) {
    delete static_cast<_PopupItem*>(mItems.Back());
    mItems.PopBack();
  }
  mItemCursor = PointerListItr();
  mCurrent = nullptr;
}

_PopupItem* PPDXPopupControl::FirstItem() {
  mItemCursor = mItems.Begin();
  return static_cast<_PopupItem*>(*mItemCursor);
}

_PopupItem* PPDXPopupControl::NextItem() {
  if (!mItemCursor.Node() || mItemCursor == mItems.End()) return nullptr;
  ++mItemCursor;
  return mItemCursor != mItems.End() ? static_cast<_PopupItem*>(*mItemCursor) : nullptr;
}

_PopupItem* PPDXPopupControl::ItemAt(int32_t position) const {
  int32_t index = 1;
  for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++index) {
    if (index == position) return static_cast<_PopupItem*>(const_cast<void*>(*it));
  }
  return nullptr;
}

_PopupItem* PPDXPopupControl::FindItem(const char* keyword) const {
  for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
    auto* item = static_cast<_PopupItem*>(const_cast<void*>(*it));
    if (SameText(item->Keyword(), keyword)) return item;
  }
  return nullptr;
}

int32_t PPDXPopupControl::GetValue() const {
  int32_t index = 1;
  for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++index) {
    if (static_cast<const _PopupItem*>(*it)->selected) return index;
  }
  return 0;
}

void PPDXPopupControl::SetValue(int32_t position) {
  _PopupItem* chosen = ItemAt(position);
  for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
    auto* item = static_cast<_PopupItem*>(*it);
    item->selected = item == chosen;
  }
  if (chosen) mCurrent = chosen;
}

int32_t PPDXPopupControl::DefaultValue() const {
  if (!mDefault) return 0;
  int32_t index = 1;
  for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++index) {
    if (SameText(static_cast<const _PopupItem*>(*it)->Keyword(), *mDefault)) return index;
  }
  return 0;
}

bool PPDXPopupControl::SetKeywordSelect(const char* keyword, const bool& selected) {
  if (!keyword || mItems.Empty()) return false;
  bool found = false;
  for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
    auto* item = static_cast<_PopupItem*>(*it);
    if (SameText(item->Keyword(), keyword)) {
      item->selected = selected;
      mCurrent = item;
      found = true;
      if (mMultiple) break;
    } else if (!mMultiple) {
      item->selected = false;
    }
  }
  return found;
}

int32_t PPDXPopupControl::GetKeywordPSData(const char* keyword, unsigned char* buffer) const {
  if (!keyword) return 0;
  const _PopupItem* item = FindItem(keyword);
  if (!item) return 0;
  const int32_t length = item->postScript.Length() < 0 ? 0 : item->postScript.Length();
  return GeneratePSOutputData(buffer, item->postScript.Data(), length, item->Keyword(), true);
}

int32_t PPDXPopupControl::PostScript(unsigned char* buffer) {
  if (!mCurrent) return 0;
  return GetKeywordPSData(mCurrent->Keyword(), buffer);
}

bool PPDXPopupControl::Rebuild(const char* userName, PointerList& items, CString* defaultKeyword) {
  if (!mCurrent) return false;
  std::unique_ptr<CString> chosen = CopyText(mCurrent->Keyword());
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
