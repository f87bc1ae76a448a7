/*
 * Keeps controls in one list of all of them and one list per kind. Add appends to both, registers
 * the new node in the keyword index and counts the control in its kind's CountArray by its orphan
 * and visibility state at that moment. Count combines the four counters according to the global
 * display filter. First/Next walk the full list and skip what the filter hides; exact Find uses
 * the index; the per-kind walks skip only null entries. Each list has a single cursor, so two
 * walks over the same list move each other.
 */
#include "ppd/PPDXControls.h"

#include "ppd/FilteredWalk.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXSpecialOption.h"

namespace {

PPDXControl* AsControl(PPDXElement* element) { return static_cast<PPDXControl*>(element); }

}  // namespace

void CountArray::Increment(const PPDXControl& control) {
  ++total;
  if (control.IsOrphan()) ++orphans;
  if (!control.IsVisible()) ++hidden;
  // orphanHidden lets Count add back the controls that are both orphan and hidden, which are
  // subtracted twice.
  if (control.IsOrphan() && !control.IsVisible()) ++orphanHidden;
}

PPDXControls::PPDXControls() = default;

PPDXControls::~PPDXControls() = default;

PPDXControls::KindList* PPDXControls::ListOf(CNTL_TYPE type) {
  switch (type) {
    case kCntlJobNote:
      return &mJobNotes;
    case kCntlBoolean:
      return &mBooleans;
    case kCntlPopup:
      return &mPopups;
    case kCntlRange:
      return &mRanges;
    case kCntlSpecialOption:
      return &mSpecials;
    default:
      return nullptr;
  }
}

void PPDXControls::Add(PPDXControl* control) {
  if (!control) return;
  PointerListItr node = mAll.list.PushBack(static_cast<PPDXElement*>(control));
  // The index is told only when the push produced a node.
  if (node.Node()) mIndex.Added(node.Node());
  if (KindList* kind = ListOf(control->Type())) {
    // A control with kCntlNone or an unknown kind is in the full list only and is never counted.
    if (kind->list.PushBack(static_cast<PPDXElement*>(control)).Node()) kind->counts.Increment(*control);
  }
}

void PPDXControls::Recount() {
  for (KindList* kind : {&mPopups, &mBooleans, &mRanges, &mJobNotes, &mSpecials}) {
    // Counters restart from zero so the parents and visibility as they are now replace those taken
    // when added.
    kind->counts = CountArray();
    for (PointerListItr it = kind->list.Begin(); it != kind->list.End(); ++it) {
      if (*it) kind->counts.Increment(*AsControl(static_cast<PPDXElement*>(*it)));
    }
  }
}

int32_t PPDXControls::Count(const CountArray& counts) {
  switch (DisplayOptions::Get()) {
    case kDisplayVisibleNoOrphans:
      // Example: total 10, orphans 3, hidden 4, orphanHidden 2 gives 10 − 3 − 4 + 2 = 5 controls
      // with a parent that are visible.
      return counts.total - counts.orphans - counts.hidden + counts.orphanHidden;
    case kDisplayVisible:
      return counts.total - counts.hidden;
    case kDisplayNoOrphans:
      return counts.total - counts.orphans;
    default:
      return counts.total;
  }
}

int32_t PPDXControls::JobNoteCount() const {
  // For this count the filter is kDisplayVisible, whatever it is elsewhere.
  ScopedDisplayOptions visible(kDisplayVisible);
  return Count(mJobNotes.counts);
}

PPDXControl* PPDXControls::First(CNTL_TYPE& type) {
  mAll.cursor = mAll.list.Begin();
  PPDXControl* control = AsControl(ppdwalk::SkipHidden(mAll.list, mAll.cursor));
  if (control) type = control->Type();
  return control;
}

PPDXControl* PPDXControls::Next(CNTL_TYPE& type) {
  // Steps off the control last returned before skipping hidden ones.
  ppdwalk::Step(mAll.list, mAll.cursor);
  PPDXControl* control = AsControl(ppdwalk::SkipHidden(mAll.list, mAll.cursor));
  if (control) type = control->Type();
  return control;
}

PPDXControl* PPDXControls::Find(const char* text, CNTL_TYPE& type, const bool& exact) {
  if (!text) return nullptr;
  if (exact) {
    // Where the walk would leave the cursor: on the control found, else at
    // the end.
    const _DISPLAY_OPTIONS_ filter = DisplayOptions::Get();
    // The filter is captured by value so the index applies the same test the filtered walk would.
    const PNode* node = mIndex.Find(mAll.list, text, [filter](PPDXElement* e) { return e->OkayToDisplay(filter); });
    mAll.cursor = node ? PointerListItr(const_cast<PNode*>(node)) : mAll.list.End();
    PPDXControl* control = AsControl(static_cast<PPDXElement*>(*mAll.cursor));
    if (control) type = control->Type();
    return control;
  }
  // A substring match cannot use the index, so it walks the filtered list.
  for (PPDXControl* control = First(type); control; control = Next(type)) {
    if (ppdwalk::KeywordMatches(control->Keyword(), text, exact)) return control;
  }
  return nullptr;
}

PPDXControl* PPDXControls::FirstOf(KindList& kind) {
  kind.cursor = kind.list.Begin();
  // SkipNull ignores the display filter; only null entries are passed over.
  return AsControl(ppdwalk::SkipNull(kind.list, kind.cursor));
}

PPDXControl* PPDXControls::NextOf(KindList& kind) {
  ppdwalk::Step(kind.list, kind.cursor);
  return AsControl(ppdwalk::SkipNull(kind.list, kind.cursor));
}

PPDXPopupControl* PPDXControls::FirstPopupControl() {
  return static_cast<PPDXPopupControl*>(FirstOf(mPopups));
}

PPDXPopupControl* PPDXControls::NextPopupControl() {
  return static_cast<PPDXPopupControl*>(NextOf(mPopups));
}

PPDXSpecialOption* PPDXControls::FirstSpecialOption() {
  return static_cast<PPDXSpecialOption*>(FirstOf(mSpecials));
}

PPDXSpecialOption* PPDXControls::NextSpecialOption() {
  return static_cast<PPDXSpecialOption*>(NextOf(mSpecials));
}

PPDXSpecialOption* PPDXControls::FindSpecialOption(const char* text, const bool& exact) {
  if (!text) return nullptr;
  // Shares the special-option cursor, so an ongoing special-option walk is moved by this search.
  for (PPDXSpecialOption* option = FirstSpecialOption(); option; option = NextSpecialOption()) {
    if (ppdwalk::KeywordMatches(option->Keyword(), text, exact)) return option;
  }
  return nullptr;
}

PPDXJobNote* PPDXControls::FirstJobNote() { return static_cast<PPDXJobNote*>(FirstOf(mJobNotes)); }

PPDXJobNote* PPDXControls::NextJobNote() { return static_cast<PPDXJobNote*>(NextOf(mJobNotes)); }
