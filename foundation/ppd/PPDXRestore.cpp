// Rebuilding the option model from a Settings store (the constructors from
// a record) and restoring the user's choices into an existing model
// (Restore). A missing record leaves a field at its default; a number or
// flag of the wrong size is ignored; a count beyond the layout's limits is
// not believed, so the collection stays empty.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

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

// The kind markers a group id is probed for, in order.
enum class GroupKind { kNone, kGroup, kRollDown, kScrollPane };

GroupKind ProbeGroupKind(Settings& settings, int32_t id) {
  static const std::pair<uint32_t, GroupKind> kMarkers[] = {
      {kGroupMarker, GroupKind::kGroup},
      {kRollDownMarker, GroupKind::kRollDown},
      {kScrollPaneMarker, GroupKind::kScrollPane},
  };
  for (const auto& [marker, kind] : kMarkers) {
    OSStatus status = Probe(settings, marker, id);
    if (status == noErr) return kind;
    if (status != collectionItemNotFoundErr) return GroupKind::kNone;
  }
  return GroupKind::kNone;
}

// The kind of the first marker present, in this order.
CNTL_TYPE ProbeControlKind(Settings& settings, int32_t id) {
  static constexpr uint32_t kMarkers[] = {kBooleanMarker, kJobNoteMarker, kPopupMarker, kRangeMarker};
  static constexpr CNTL_TYPE kKinds[] = {kCntlBoolean, kCntlJobNote, kCntlPopup, kCntlRange};
  const Records records(settings, id, kMarkers);
  for (size_t i = 0; i < std::size(kMarkers); ++i) {
    if (records.Has(i)) return kKinds[i];
  }
  return kCntlNone;
}

const char* TextOf(const std::unique_ptr<CString>& text) { return text ? (const char*)*text : nullptr; }

}  // namespace

PPDXElement::PPDXElement(Settings& settings, const int32_t& id) {
  static constexpr uint32_t kTags[] = {kKeyword, kUserName, kVisible, kParentName};
  const Records records(settings, id, kTags);
  // The texts are copied straight from the store (which views do not
  // change); each ends at its first NUL byte, and an empty one is absent.
  auto text = [&records](size_t i) -> Text {
    if (records.sizes[i] < 1) return {};
    const auto* at = static_cast<const char*>(records.data[i]);
    const size_t length = strnlen(at, size_t(records.sizes[i]));
    return length ? Text{at, length} : Text{};
  };
  SetTexts(text(0), text(1), text(3));
  records.Flag(2, mVisible);
}

PPDXGroup::PPDXGroup(Settings& settings, const int32_t& id) : PPDXElement(settings, id) {}

PPDXRollDown::PPDXRollDown(Settings& settings, const int32_t& id)
    : PPDXGroup(settings, id) {}

PPDXScrollPane::PPDXScrollPane(Settings& settings, const int32_t& id)
    : PPDXGroup(settings, id), mRollDowns(new (std::nothrow) PPDXGroups) {}

PPDXProperty::PPDXProperty(Settings& settings, const int32_t& id) : PPDXElement(settings, id) {
  // The application flag counts only beside a print-page flag.
  if (Probe(settings, kShowInPrintPage, id) != noErr) return;
  GetFlag(settings, kShowInPrintPage, id, mShowInPrintPage);
  GetFlag(settings, kShowInApp, id, mShowInApp);
}

PPDXControl::PPDXControl(Settings& settings, const int32_t& id) : PPDXElement(settings, id) {
  static constexpr uint32_t kTags[] = {kOrder, kPSData, kControlFlags};
  const Records records(settings, id, kTags);
  records.Int16(0, mOrder);
  records.Bytes(1, mPSData);
  // The flags are split where the record lies (the text ends at its first
  // NUL byte): no copy of the whole to free again. Empty pieces are dropped.
  if (records.sizes[2] < 1) return;
  const char* piece = static_cast<const char*>(records.data[2]);
  const char* const end = piece + strnlen(piece, size_t(records.sizes[2]));
  while (piece < end) {
    const auto* separator = static_cast<const char*>(std::memchr(piece, kFlagSeparator, size_t(end - piece)));
    const char* pieceEnd = separator ? separator : end;
    if (pieceEnd > piece) {
      std::unique_ptr<CString> word(new (std::nothrow) CString);
      if (word) word->SetBuffer(piece, size_t(pieceEnd - piece));
      if (word && !word->Empty() && mFlags.PushBack(word.get()).Node()) word.release();
    }
    if (!separator) break;
    piece = separator + 1;
  }
}

PPDXBooleanControl::PPDXBooleanControl(Settings& settings, const int32_t& id)
    : PPDXControl(settings, id),
      mTrueText(GetText(settings, kBoolTrueText, id)),
      mFalseText(GetText(settings, kBoolFalseText, id)) {
  SetType(kCntlBoolean);
  GetFlag(settings, kBoolCurrent, id, mCurrent);
  GetFlag(settings, kBoolDefault, id, mDefault);
  GetBytes(settings, kBoolTruePS, id, mTruePS);
  GetBytes(settings, kBoolFalsePS, id, mFalsePS);
}

OSStatus PPDXBooleanControl::Restore(Settings& settings, const int32_t& id) {
  return GetFlag(settings, kBoolCurrent, id, mCurrent);
}

PPDXJobNote::PPDXJobNote(Settings& settings, const int32_t& id, const char* languageEncoding)
    : PPDXControl(settings, id),
      mText(GetText(settings, kNoteText, id)),
      mDefault(GetText(settings, kNoteDefault, id)) {
  SetType(kCntlJobNote);
  GetInt32(settings, kNoteMaxLength, id, mMaxLength);
  int32_t flags = 0;
  if (GetInt32(settings, kNoteFlags, id, flags) == noErr) mFlags = JobNoteFlag(flags);
  GetFlag(settings, kNoteOn, id, mOn);
  ShareConverter(languageEncoding);
}

OSStatus PPDXJobNote::Restore(Settings& settings, const int32_t& id) {
  std::unique_ptr<CString> text = GetText(settings, kNoteText, id);
  SetNotes(TextOf(text));
  return noErr;
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, const int32_t& id)
    : PPDXControl(settings, id), mDefault(GetText(settings, kPopupDefault, id)) {
  SetType(kCntlPopup);
  GetFlag(settings, kPopupMultiple, id, mMultiple);
  int32_t count = 0;
  if (!ItemIdsFit(id) || !GetCount(settings, kPopupItemCount, id, kMaxPopupItems, count)) return;
  // Every item keeps its saved selection (with multiple selection several
  // may be). The keyword to select starts as the default; each item saved as
  // selected replaces it with its own, even when it has none, so the last
  // selected item wins and a chosen item without keyword stays the choice.
  const char* select = DefaultKeyword();
  if (!MakeItems(count)) return;
  // The items' PostScript is copied into one block once all is read (the
  // records stay where they are meanwhile): one allocation, not one per item.
  struct Script {
    const void* bytes;
    int32_t size;
  } scripts[kMaxPopupItems];
  size_t total = 0;
  static constexpr uint32_t kItemTags[] = {kItemKeyword, kItemUserName, kItemPS, kItemSelected};
  for (int32_t j = 0; j < count; ++j) {
    _PopupItem& item = mItems[size_t(j)];
    const Records records(settings, ItemId(id, j), kItemTags);
    records.Text(0, item.keyword);
    records.Text(1, item.userName);
    Script& script = scripts[j];
    script.bytes = records.data[2];
    script.size = std::max(records.sizes[2], 0);
    total += size_t(script.size);
    records.Flag(3, item.selected);
    if (item.selected) select = item.Keyword();
  }
  if (total > 0) mItemPostScript.reset(new (std::nothrow) unsigned char[total]);
  unsigned char* at = mItemPostScript.get();
  for (int32_t j = 0; j < count && at; ++j) {
    if (scripts[j].size == 0) continue;
    std::memcpy(at, scripts[j].bytes, size_t(scripts[j].size));
    mItems[size_t(j)].postScript.Borrow(at, scripts[j].size);
    at += scripts[j].size;
  }
  if (select) SetKeywordSelect(select, true);
}

OSStatus PPDXPopupControl::Restore(Settings& settings, const int32_t& id) {
  if (!ItemIdsFit(id)) return kLayoutLimitErr;
  // Each item's flag is read in turn until a read fails; only a complete read
  // makes the last item read as selected the chosen one.
  bool anySelected = false;
  const char* last = nullptr;
  for (int32_t j = 0; j < mCount; ++j) {
    _PopupItem& item = mItems[size_t(j)];
    OSStatus status = GetFlag(settings, kItemSelected, ItemId(id, j), item.selected);
    if (status != noErr) return status;
    if (item.selected) {
      anySelected = true;
      last = item.Keyword();
    }
  }
  if (anySelected) SetKeywordSelect(last, true);
  return noErr;
}

PPDXRangeControl::PPDXRangeControl(Settings& settings, const int32_t& id) : PPDXControl(settings, id) {
  SetType(kCntlRange);
  GetInt32(settings, kRangeValue, id, mValue);
  GetInt32(settings, kRangeMin, id, mMinimum);
  GetInt32(settings, kRangeMax, id, mMaximum);
  GetInt32(settings, kRangeIncrement, id, mIncrement);
  GetInt32(settings, kRangeDefault, id, mDefault);
}

OSStatus PPDXRangeControl::Restore(Settings& settings, const int32_t& id) {
  OSStatus status = GetInt32(settings, kRangeValue, id, mValue);
  mCache.Reset();
  return status;
}

OSStatus PPDXSpecialOption::Restore(Settings& settings, const int32_t& id) {
  mValue = GetText(settings, kSpecialValue, id);
  return noErr;
}

PPDXProperties::PPDXProperties(Settings& settings) {
  int32_t count = 0;
  if (!GetCount(settings, kTagProperties, CountId(kTagProperties), kMaxProperties, count)) return;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<PPDXProperty> page(new (std::nothrow)
                                           PPDXProperty(settings, EntryId(kTagProperties, i)));
    if (page && mPages.PushBack(static_cast<PPDXElement*>(page.get())).Node()) page.release();
  }
}

PPDXGroups::PPDXGroups(Settings& settings) {
  int32_t count = 0;
  if (!GetCount(settings, kTagGroups, CountId(kTagGroups), kMaxGroups, count)) return;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = EntryId(kTagGroups, i);
    std::unique_ptr<PPDXGroup> group;
    switch (ProbeGroupKind(settings, id)) {
      case GroupKind::kGroup:
        group.reset(new (std::nothrow) PPDXGroup(settings, id));
        break;
      case GroupKind::kRollDown:
        group.reset(new (std::nothrow) PPDXRollDown(settings, id));
        break;
      case GroupKind::kScrollPane:
        group.reset(new (std::nothrow) PPDXScrollPane(settings, id));
        break;
      case GroupKind::kNone:
        break;
    }
    if (!group) continue;
    const int32_t before = Size();
    Add(group.get());
    if (Size() > before) group.release();
  }
}

PPDXControls::PPDXControls(Settings& settings) {
  int32_t count = 0;
  if (!GetCount(settings, kTagControls, CountId(kTagControls), kMaxControls, count)) return;
  const std::unique_ptr<CString> language = GetText(settings, kTagPPD, kLanguageEncodingStr);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = EntryId(kTagControls, i);
    std::unique_ptr<PPDXControl> control;
    switch (ProbeControlKind(settings, id)) {
      case kCntlBoolean:
        control.reset(new (std::nothrow) PPDXBooleanControl(settings, id));
        break;
      case kCntlJobNote:
        control.reset(new (std::nothrow) PPDXJobNote(settings, id, TextOf(language)));
        break;
      case kCntlPopup:
        control.reset(new (std::nothrow) PPDXPopupControl(settings, id));
        break;
      case kCntlRange:
        control.reset(new (std::nothrow) PPDXRangeControl(settings, id));
        break;
      default:
        break;
    }
    if (!control) continue;
    const int32_t before = Size();
    Add(control.get());
    if (Size() > before) control.release();
  }
}

PPDXShortcuts::PPDXShortcuts(Settings& settings, PPDXControls* controls) {
  int32_t count = 0;
  if (!controls || !GetCount(settings, kTagShortcuts, kShortcutCountId, kMaxShortcuts, count)) return;
  for (int32_t k = 0; k < count; ++k) {
    std::unique_ptr<CString> keyword = GetText(settings, kTagShortcuts, kShortcutFirstId + k);
    if (!keyword) break;
    CNTL_TYPE type;
    if (PPDXControl* control = controls->Find(*keyword, type, true)) mControls.PushBack(control);
  }
  mCursor = mControls.Begin();
}
