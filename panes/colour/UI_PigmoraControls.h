// UI_PigmoraControls: the colour options shown on the pane itself. The
// pane's items (PigmoraPaneItemList) take the five slots of the window
// "PDEMain" in list order, one item a slot: a pop-up item the slot's pop-up
// {'Cntl', 102 + k}, a boolean item its check box {'Cntl', 302 + k}. A slot
// without a usable item offers nothing: its controls stay behind in the
// interface window and go with it. A click notes the item bound to the
// control clicked; the control's command then writes the control's value
// into that item. Dialog thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/hitoolbox.h"

class PigmoraItem;
class PigmoraPaneItemList;

namespace pigmora {

inline constexpr int kPaneItemSlots = 5;
inline constexpr OSType kPaneControlSignature = FOUR_CHAR_CODE("Cntl");
// Slot k (1 to 5): pop-up kFirstPanePopupID - 1 + k, check box
// kFirstPaneCheckBoxID - 1 + k.
inline constexpr SInt32 kFirstPanePopupID = 103;
inline constexpr SInt32 kFirstPaneCheckBoxID = 303;
// The longest pop-up title, in bytes without the terminator.
inline constexpr size_t kMaxPopupTitle = 255;

// Grows bounds to hold part; an empty bounds keeps its own edges too (so
// that the pane's width stays when nothing was placed yet).
inline void GrowToHold(Rect& bounds, const Rect& part) {
  bounds = {part.top < bounds.top ? part.top : bounds.top, part.left < bounds.left ? part.left : bounds.left,
            part.bottom > bounds.bottom ? part.bottom : bounds.bottom,
            part.right > bounds.right ? part.right : bounds.right};
}

class UI_PigmoraControls {
 public:
  // The list is not owned; without one the operations do nothing.
  explicit UI_PigmoraControls(PigmoraPaneItemList* list) : mList(list) {}
  UI_PigmoraControls(const UI_PigmoraControls&) = delete;
  UI_PigmoraControls& operator=(const UI_PigmoraControls&) = delete;

  // Binds the items to the slots' controls of the interface window, fills
  // them from the items, embeds them in parentPane and grows bounds to hold
  // them. True (also when slots stay empty); false without a list.
  bool MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds);
  // On a click: the item bound to the control becomes the current one.
  // True when there is one.
  bool HandlePigmoraControl(ControlRef control);
  // Writes the current control's value into the current item (a 1-based
  // pop-up position, or 0 and 1 for a check box). True when both were set;
  // both are cleared in any case.
  bool ProcessPigmoraCommand();
  // "name: " into buffer (size bytes, at least 1), cut at a character
  // boundary to fit.
  static void PrepForPopup(const char* name, char* buffer, size_t size);

  bool IsReady() const { return mReady; }
  // The control bound to the item, or none.
  ControlRef BoundControl(const PigmoraItem* item) const;
  // Every bound control, in list order.
  std::vector<ControlRef> BoundControls() const;

 private:
  struct Binding {
    PigmoraItem* item;  // the list's
    ControlRef control;
  };
  bool BindPopup(WindowRef window, ControlRef parentPane, Rect& bounds, int slot, PigmoraItem* item);
  bool BindCheckBox(WindowRef window, ControlRef parentPane, Rect& bounds, int slot, PigmoraItem* item);

  PigmoraPaneItemList* mList;  // not owned
  bool mReady = false;
  ControlRef mCurrentControl = nullptr;
  PigmoraItem* mCurrentItem = nullptr;
  std::vector<Binding> mBindings;  // in list order
};

}  // namespace pigmora
