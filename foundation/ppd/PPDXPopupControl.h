// PPDXPopupControl: a menu of items, each with its own option keyword,
// display text and PostScript; one item (or, with multiple selection,
// several) selected. The current item is the one whose PostScript the
// control produces. Its own PostScript data stays empty.
#pragma once

#include <memory>

#include "ppd/PPDXControl.h"

// One item of a pop-up. A pop-up keeps its items in one array (a model
// holds thousands of them, built and saved as a whole); a text without
// buffer is absent.
struct _PopupItem {
  CString keyword;   // the option keyword
  CString userName;  // the display text
  PSBlock postScript;
  bool selected = false;

  const char* Keyword() const { return keyword; }
  const char* UserName() const { return userName; }
};

class PPDXPopupControl : public PPDXControl {
 public:
  // Takes the items (_PopupItem*) out of items, which it leaves empty, and
  // takes over the default keyword (may be null), selecting its item.
  PPDXPopupControl(const char* keyword, const char* userName, PointerList& flags,
                   const bool& visible, const bool& multipleSelection, PointerList& items,
                   CString* defaultKeyword);
  PPDXPopupControl(Settings& settings, const int32_t& id);
  ~PPDXPopupControl() override;

  bool MultipleSelection() const { return mMultiple; }
  const char* DefaultKeyword() const { return mDefault ? (const char*)*mDefault : nullptr; }
  int32_t ItemCount() const { return mCount; }
  // The items in order through the item cursor; null at the end.
  _PopupItem* FirstItem();
  _PopupItem* NextItem();
  // The current item, or null.
  _PopupItem* CurrentItem() const { return mCurrent; }

  // 1-based position of the first selected item; 0 when none is.
  int32_t GetValue() const;
  // The item at the 1-based position becomes selected and current, every
  // other item is deselected. 0 or a position past the end deselects every
  // item and leaves the current item as it was.
  void SetValue(int32_t position);
  // 1-based position of the first item whose keyword is the default
  // keyword; 0 when there is none.
  int32_t DefaultValue() const;
  void ResetToDefaultValue() override { SetValue(DefaultValue()); }
  // Gives every item of that keyword the selected value and makes it
  // current; in single selection every other item is deselected, with
  // multiple selection the first match ends the visit. True when an item of
  // that keyword exists.
  bool SetKeywordSelect(const char* keyword, const bool& selected);
  // The feature block of the first item of that keyword; 0 when there is
  // none or the control has no keyword.
  int32_t GetKeywordPSData(const char* keyword, unsigned char* buffer) const;
  // The current item's feature block; 0 without a current item.
  int32_t PostScript(unsigned char* buffer) override;

  // Replaces the items with server-fed ones (taken out of items) and the
  // default keyword (taken over, may be null); the user's choice stays
  // selected when the new list still holds it, otherwise the default item
  // is selected and current (also when nothing was chosen before, so that a
  // pop-up left without a choice takes one from the new items). True.
  bool Rebuild(const char* userName, PointerList& items, CString* defaultKeyword);

  OSStatus Save(Settings& settings, const int32_t& id) override;
  // Reloads the items' selection ("PCIS" under id * 100 + j), item by item
  // until a read fails (that status is the result; the items read so far keep
  // their new flags); after a complete read the last item read as selected
  // is selected again and becomes current.
  OSStatus Restore(Settings& settings, const int32_t& id) override;

 private:
  _PopupItem* ItemAt(int32_t position) const;  // 1-based; null outside
  _PopupItem* FindItem(const char* keyword) const;
  _PopupItem* begin() const { return mItems.get(); }
  _PopupItem* end() const { return mItems.get() + mCount; }
  // count empty items in place of the current ones; false (no items) when
  // memory runs out.
  bool MakeItems(int32_t count);
  // Moves the items (_PopupItem*) out of items into the array and deletes
  // them, leaving items empty.
  void TakeItems(PointerList& items);
  void DeleteItems();

  bool mMultiple = false;
  std::unique_ptr<CString> mDefault;
  // The PostScript of restored items, which they borrow: one block for all.
  std::unique_ptr<unsigned char[]> mItemPostScript;
  std::unique_ptr<_PopupItem[]> mItems;
  int32_t mCount = 0;
  int32_t mItemCursor = -1;  // index of the item cursor; -1 before FirstItem
  _PopupItem* mCurrent = nullptr;
};
