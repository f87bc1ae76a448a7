/*
 * Keeps an unowned, ordered list of control pointers with one shared cursor. First rewinds the
 * cursor and Next steps past the current entry; both then skip forward to the next pop-up or the
 * end.
 */
#include "ppd/PPDXShortcuts.h"

#include "ppd/FilteredWalk.h"
#include "ppd/PPDXPopupControl.h"

PPDXShortcuts::PPDXShortcuts(PointerList& controls) {
  for (PointerListItr it = controls.Begin(); it != controls.End(); ++it) {
    mControls.PushBack(static_cast<PPDXControl*>(*it));
  }
  mCursor = mControls.Begin();
}

PPDXShortcuts::~PPDXShortcuts() = default;

PPDXPopupControl* PPDXShortcuts::SkipToPopup() {
  for (; ppdwalk::OnEntry(mControls, mCursor); ++mCursor) {
    if (auto* control = static_cast<PPDXControl*>(*mCursor)) {
      if (control->Type() == kCntlPopup) return static_cast<PPDXPopupControl*>(control);
    }
  }
  return nullptr;
}

PPDXPopupControl* PPDXShortcuts::First() {
  mCursor = mControls.Begin();
  return SkipToPopup();
}

// Stepping first means Next never returns the entry First or Next just returned.
PPDXPopupControl* PPDXShortcuts::Next() {
  ppdwalk::Step(mControls, mCursor);
  return SkipToPopup();
}
