// Saving the option model into a Settings store: every class's Save, in the
// record order of PPDXRecords.h. Each stops at the first failing record and
// returns its status.
#include <cstring>

#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRecords.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "settings/Settings.h"

using namespace ppdrec;

namespace {

// Writes records under one id while every earlier one succeeded; status()
// is the first failure or 0.
class RecordWriter {
 public:
  // status seeds the chain: passing a base class's save result makes every later call on this
  // writer a no-op after a base failure, so a derived save never writes on top of a partial base.
  RecordWriter(Settings& settings, int32_t id, OSStatus status = noErr)
      : mSettings(settings), mId(id), mStatus(status) {}

  // A text record, only when the text exists.
  RecordWriter& Text(uint32_t tag, const char* text) {
    // A null text writes no record at all, so on restore the field keeps its default instead of
    // becoming empty.
    if (text && mStatus == noErr) mStatus = PutText(mSettings, tag, mId, text);
    return *this;
  }
  // A byte record, only when there are bytes.
  RecordWriter& Bytes(uint32_t tag, const PSBlock& block) {
    if (!block.Empty() && mStatus == noErr) {
      mStatus = PutBytes(mSettings, tag, mId, block.Data(), block.Length());
    }
    return *this;
  }
  RecordWriter& Flag(uint32_t tag, bool value) {
    if (mStatus == noErr) mStatus = PutFlag(mSettings, tag, mId, value);
    return *this;
  }
  RecordWriter& Marker(uint32_t tag) {
    if (mStatus == noErr) mStatus = PutMarker(mSettings, tag, mId);
    return *this;
  }
  RecordWriter& Int16(uint32_t tag, int16_t value) {
    if (mStatus == noErr) mStatus = PutInt16(mSettings, tag, mId, value);
    return *this;
  }
  RecordWriter& Int32(uint32_t tag, int32_t value) {
    if (mStatus == noErr) mStatus = PutInt32(mSettings, tag, mId, value);
    return *this;
  }
  // Continues with a status computed elsewhere (a nested save).
  RecordWriter& Then(OSStatus status) {
    // An earlier failure is never replaced, not even by a later success; the first error is what
    // status() reports.
    if (mStatus == noErr) mStatus = status;
    return *this;
  }
  OSStatus status() const { return mStatus; }

 private:
  Settings& mSettings;
  int32_t mId;
  OSStatus mStatus;
};

// The count of a collection, then each entry that the collection's walk
// (first, next) returns, under tag + 1 + i.
template <class First, class Next>
OSStatus SaveCollection(Settings& settings, uint32_t tag, int32_t count, int32_t limit,
                        First first, Next next) {
  // A count over the limit fails before any record, the count included, is written.
  if (count > limit) return kLayoutLimitErr;
  // The count goes under CountId(tag); the rebuild reads it back through GetCount with the same
  // limit.
  OSStatus status = PutInt32(settings, tag, CountId(tag), count);
  int32_t index = 0;
  for (auto* entry = first(); entry && status == noErr; entry = next()) {
    // Stops once the walk passes limit entries, so EntryId is never asked for an index beyond the
    // range checked above.
    if (index >= limit) return kLayoutLimitErr;
    status = entry->Save(settings, EntryId(tag, index++));
  }
  return status;
}

}  // namespace

OSStatus PPDXElement::Save(Settings& settings, const int32_t& id) {
  // The parent is saved by its keyword, not by identity; a parent without keyword leaves no parent
  // record.
  const char* parent = mParent ? mParent->Keyword() : nullptr;
  return RecordWriter(settings, id)
      .Text(kKeyword, Keyword())
      .Text(kUserName, UserName())
      .Flag(kVisible, IsVisible())
      .Text(kParentName, parent)
      .status();
}

// The element records come first and the marker last; the rebuild probes the group, roll-down and
// scroll-pane markers in that order to choose which class to build, so each subclass writes only
// its own marker.
OSStatus PPDXGroup::SaveWithMarker(Settings& settings, const int32_t& id, uint32_t marker) {
  return RecordWriter(settings, id, PPDXElement::Save(settings, id)).Marker(marker).status();
}

OSStatus PPDXGroup::Save(Settings& settings, const int32_t& id) {
  return SaveWithMarker(settings, id, kGroupMarker);
}

OSStatus PPDXRollDown::Save(Settings& settings, const int32_t& id) {
  return SaveWithMarker(settings, id, kRollDownMarker);
}

OSStatus PPDXScrollPane::Save(Settings& settings, const int32_t& id) {
  return SaveWithMarker(settings, id, kScrollPaneMarker);
}

// Both flags are written whenever the element saved; the rebuild reads the application flag only
// when the print-page record exists, so the two round-trip together.
OSStatus PPDXProperty::Save(Settings& settings, const int32_t& id) {
  return RecordWriter(settings, id, PPDXElement::Save(settings, id))
      .Flag(kShowInPrintPage, mShowInPrintPage)
      .Flag(kShowInApp, mShowInApp)
      .status();
}

OSStatus PPDXControl::Save(Settings& settings, const int32_t& id) {
  RecordWriter writer(settings, id, PPDXElement::Save(settings, id));
  writer.Int16(kOrder, mOrder).Bytes(kPSData, mPSData);
  // With no flags the flags record is left out, and the rebuild then leaves the flag list empty.
  if (writer.status() != noErr || mFlags.Empty()) return writer.status();
  CString joined;
  for (PointerListItr it = mFlags.Begin(); it != mFlags.End(); ++it) {
    joined + *static_cast<const CString*>(*it) + "|";
  }
  return writer.Text(kControlFlags, joined).status();
}

OSStatus PPDXBooleanControl::Save(Settings& settings, const int32_t& id) {
  // The kind marker is what the rebuild looks for; it checks the boolean, job-note, pop-up and
  // range markers in that order and builds the first kind found.
  return RecordWriter(settings, id, PPDXControl::Save(settings, id))
      .Marker(kBooleanMarker)
      .Flag(kBoolCurrent, mCurrent)
      .Flag(kBoolDefault, mDefault)
      .Text(kBoolTrueText, TrueDisplayText())
      .Text(kBoolFalseText, FalseDisplayText())
      .Bytes(kBoolTruePS, mTruePS)
      .Bytes(kBoolFalsePS, mFalsePS)
      .status();
}

OSStatus PPDXJobNote::Save(Settings& settings, const int32_t& id) {
  // A secret never goes into the saved model: its records are written empty.
  const bool secret = IsSecret();
  return RecordWriter(settings, id, PPDXControl::Save(settings, id))
      .Marker(kJobNoteMarker)
      .Text(kNoteText, secret ? "" : GetNotes())
      .Text(kNoteDefault, secret ? "" : GetDefaultNotes())
      .Int32(kNoteMaxLength, mMaxLength)
      .Int32(kNoteFlags, int32_t(mFlags))
      .Flag(kNoteOn, mOn)
      .status();
}

OSStatus PPDXPopupControl::Save(Settings& settings, const int32_t& id) {
  // Item ids would run into the next control's, or out of the id range.
  if (ItemCount() > kMaxPopupItems || !ItemIdsFit(id)) return kLayoutLimitErr;
  RecordWriter writer(settings, id, PPDXControl::Save(settings, id));
  writer.Marker(kPopupMarker).Flag(kPopupMultiple, mMultiple).Text(kPopupDefault, DefaultKeyword());
  // An empty pop-up stops after its own records: no item count and no item records are written.
  if (ItemCount() == 0) return writer.status();
  writer.Int32(kPopupItemCount, ItemCount());
  // Items are numbered from 0 in iteration order, the same ItemId(id, j) sequence the rebuild and
  // Restore read, so item j's selected flag lands where Restore looks for it.
  int32_t j = 0;
  for (const _PopupItem& item : *this) {
    if (writer.status() != noErr) break;
    // Each item gets its own writer under its own id; its first failure is folded into the
    // control's writer, and the check above then ends the loop.
    writer.Then(RecordWriter(settings, ItemId(id, j++))
                    .Text(kItemKeyword, item.Keyword())
                    .Text(kItemUserName, item.UserName())
                    .Bytes(kItemPS, item.postScript)
                    .Flag(kItemSelected, item.selected)
                    .status());
  }
  return writer.status();
}

OSStatus PPDXRangeControl::Save(Settings& settings, const int32_t& id) {
  return RecordWriter(settings, id, PPDXControl::Save(settings, id))
      .Marker(kRangeMarker)
      .Int32(kRangeValue, mValue)
      .Int32(kRangeMin, mMinimum)
      .Int32(kRangeMax, mMaximum)
      .Int32(kRangeIncrement, mIncrement)
      .Int32(kRangeDefault, mDefault)
      .status();
}

OSStatus PPDXSpecialOption::Save(Settings& settings, const int32_t& id) {
  // A missing value writes no kSpecialValue record; Restore then replaces the value with whatever
  // GetText returns for the absent record.
  const char* value = mValue ? static_cast<const char*>(*mValue) : nullptr;
  // No kind marker is written, so the controls rebuild skips this entry.
  return RecordWriter(settings, id, PPDXControl::Save(settings, id))
      .Text(kSpecialValue, value)
      .status();
}

OSStatus PPDXProperties::Save(Settings& settings) {
  return SaveCollection(settings, kTagProperties, Size(), kMaxProperties, [this] { return First(); },
                        [this] { return Next(); });
}

OSStatus PPDXGroups::Save(Settings& settings) {
  return SaveCollection(settings, kTagGroups, Size(), kMaxGroups, [this] { return First(); },
                        [this] { return Next(); });
}

OSStatus PPDXControls::Save(Settings& settings) {
  // type is only an out-parameter that First and Next fill in; saving needs just the control
  // pointers.
  CNTL_TYPE type;
  return SaveCollection(settings, kTagControls, Size(), kMaxControls,
                        [&] { return First(type); }, [&] { return Next(type); });
}

OSStatus PPDXShortcuts::Save(Settings& settings) {
  // The limit is checked before the count record, so an oversized list writes nothing.
  if (Size() > kMaxShortcuts) return kLayoutLimitErr;
  OSStatus status = PutInt32(settings, kTagShortcuts, kShortcutCountId, Size());
  int32_t id = kShortcutFirstId;
  for (PPDXPopupControl* popup = First(); popup && status == noErr; popup = Next()) {
    // Keywords take consecutive ids from kShortcutFirstId, and a pop-up without keyword takes
    // none; the rebuild reads from the same first id and stops at the first missing one.
    if (popup->Keyword()) status = PutText(settings, kTagShortcuts, id++, popup->Keyword());
  }
  return status;
}
