// PPDXShortcuts: the controls a PPD names as shortcuts, in PPD order. The
// list does not own them (the document's PPDXControls does). Only pop-ups
// are visible through First/Next and saved.
#pragma once

#include <cstdint>

#include "base/PointerList.h"
#include "platform/types.h"

class PPDXControl;
class PPDXControls;
class PPDXPopupControl;
class Settings;

class PPDXShortcuts {
 public:
  // Copies the PPDXControl pointers of controls in order.
  explicit PPDXShortcuts(PointerList& controls);
  // Rebuilds the list from the saved keywords, looking each up (exact) in
  // controls with the filtered walk; empty for null controls.
  PPDXShortcuts(Settings& settings, PPDXControls* controls);
  virtual ~PPDXShortcuts();
  PPDXShortcuts(const PPDXShortcuts&) = delete;
  PPDXShortcuts& operator=(const PPDXShortcuts&) = delete;

  // The pop-up entries in order; null at the end.
  PPDXPopupControl* First();
  PPDXPopupControl* Next();
  // Every entry, of every kind.
  int32_t Size() const { return mControls.Size(); }

  // The number of entries, then the keyword of every pop-up entry.
  OSStatus Save(Settings& settings);

 private:
  PPDXPopupControl* SkipToPopup();

  PointerList mControls;  // PPDXControl pointers
  PointerListItr mCursor;
};
