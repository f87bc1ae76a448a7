// PPDXControls: the collection of controls. One list of every control plus
// one list per kind, each with its own cursor, and per-kind counters taken
// when each control is added. The collection never owns its controls: the
// document deletes them. The document keeps one with all controls; every
// roll-down keeps one with its own.
#pragma once

#include <cstdint>

#include "base/PointerList.h"
#include "ppd/FilteredWalk.h"
#include "ppd/PPDXControl.h"

class PPDXJobNote;
class PPDXPopupControl;
class PPDXSpecialOption;

// Counters of one kind, taken as each control is added.
struct CountArray {
  int32_t total = 0;
  int32_t orphans = 0;        // no parent when added
  int32_t hidden = 0;         // not visible when added
  int32_t orphanHidden = 0;   // both when added
  void Increment(const PPDXControl& control);
};

class PPDXControls {
 public:
  PPDXControls();
  // Rebuilds the controls saved under tag 5000 (ids 5001 ...): booleans, job
  // notes, pop-ups and ranges; special options have no marker and are not
  // rebuilt. The caller owns the controls it then holds and has set the
  // display filter to kDisplayAll.
  explicit PPDXControls(Settings& settings);
  virtual ~PPDXControls();
  PPDXControls(const PPDXControls&) = delete;
  PPDXControls& operator=(const PPDXControls&) = delete;

  // Appends to the list of all controls and to its kind's list and counts it
  // there; null is ignored.
  void Add(PPDXControl* control);

  // The controls of one kind that the current display filter lets through.
  static int32_t Count(const CountArray& counts);
  int32_t PopupCount() const { return Count(mPopups.counts); }
  int32_t BooleanCount() const { return Count(mBooleans.counts); }
  int32_t RangeCount() const { return Count(mRanges.counts); }
  // The visible job notes, whatever the filter.
  int32_t JobNoteCount() const;
  bool NoPopups() const { return PopupCount() == 0; }
  bool NoBooleanControls() const { return BooleanCount() == 0; }
  bool NoRangeControls() const { return RangeCount() == 0; }
  bool NoJobNotes() const { return JobNoteCount() == 0; }
  // All four of the above; special options are not considered.
  bool Empty() const {
    return NoPopups() && NoBooleanControls() && NoRangeControls() && NoJobNotes();
  }
  // Every control added, whatever the filter.
  int32_t Size() const { return mAll.list.Size(); }

  // The filtered walk over all controls in the order they were added; each
  // writes the control's kind into type. Null at the end.
  PPDXControl* First(CNTL_TYPE& type);
  PPDXControl* Next(CNTL_TYPE& type);
  // Null for a null text; otherwise the first control of the filtered walk
  // (which it moves) whose keyword equals text (exact) or contains it; type
  // receives that control's kind.
  PPDXControl* Find(const char* text, CNTL_TYPE& type, const bool& exact);

  // The walks by kind ignore the display filter and leave it unchanged.
  PPDXPopupControl* FirstPopupControl();
  PPDXPopupControl* NextPopupControl();
  PPDXSpecialOption* FirstSpecialOption();
  PPDXSpecialOption* NextSpecialOption();
  // Null for a null text; otherwise the first special option whose keyword
  // equals text (exact) or contains it. Moves the special-option cursor.
  PPDXSpecialOption* FindSpecialOption(const char* text, const bool& exact);
  PPDXJobNote* FirstJobNote();
  PPDXJobNote* NextJobNote();

  // Writes the count (every control, special options included) and every
  // control the filtered walk returns, under ids 5001 ...
  OSStatus Save(Settings& settings);

  // Counts every control again as it is now (after a rebuild has set
  // parents).
  void Recount();

 private:
  struct KindList {
    PointerList list;  // PPDXElement pointers
    PointerListItr cursor;
    CountArray counts;
  };
  KindList* ListOf(CNTL_TYPE type);
  PPDXControl* FirstOf(KindList& kind);
  PPDXControl* NextOf(KindList& kind);

  KindList mAll;  // its counters are unused
  ppdwalk::KeywordIndex mIndex;  // of mAll
  KindList mPopups;
  KindList mBooleans;
  KindList mRanges;
  KindList mJobNotes;
  KindList mSpecials;
};
