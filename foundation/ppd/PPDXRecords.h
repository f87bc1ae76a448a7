// The saved option model: every tag and id of its records, and the one pair
// of helpers through which they are written and read.
//
// A model is a Settings store of records keyed by (tag, id). Texts are their
// bytes without terminator; byte blocks are their bytes; numbers are
// big-endian, whatever the host, so a record reads back on any machine;
// flags are one byte, 0 or 1. A number is read only from a record of exactly
// its size; a text or block record that is missing or empty leaves the field
// absent.
//
//   tag 1000, ids 1001-1008   document header          (the document)
//   tag 2000, ids 2001-2002   maker's version texts     (the document)
//   3000/3002 page count;     page i under id 3001 + i  (i < 1000)
//   4000/4002 group count;    group i under id 4001 + i (i < 1000)
//   5000/5002 control count;  control i under id 5001 + i
//   item j of the pop-up saved under id c: id c * 100 + j (j < 100)
//   "StCt"/6000 shortcut count; shortcut keyword k under "StCt"/6001 + k
//
// Under an element's id: "KyWd" keyword, "LcNm" user name, "isVs" visible,
// "PrNm" parent's keyword; then a group's kind marker ("gGrp", "RlDn",
// "ScPn") or a page's "SPPg"/"SApp"; a control's "Ordr", "PSDt", "CFlg" and
// its kind's records (the kind's first record is a one-byte marker, except
// for special options, which have none and are not rebuilt).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

class CString;
class PSBlock;
class Settings;

namespace ppdrec {

// Document header (written and read by the document).
constexpr uint32_t kTagPPD = 1000;
constexpr int32_t kMemAlloc = 1001;  // 32-bit number 1024
constexpr int32_t kFSSpec = 1002;    // 70-byte file specification
constexpr int32_t kFormatVersionStr = 1003;
constexpr int32_t kFileVersionStr = 1004;
constexpr int32_t kPCFileNameStr = 1005;
constexpr int32_t kLanguageVersionStr = 1006;
constexpr int32_t kLanguageEncodingStr = 1007;  // also read for every job note
constexpr int32_t kModelNameStr = 1008;
constexpr int32_t kMemAllocValue = 1024;

constexpr uint32_t kTagVEKPPD = 2000;
constexpr int32_t kQWFileVersionStr = 2001;
constexpr int32_t kQWVersionStr = 2002;

// Collections: the count under (tag, tag + 2); entry i under tag + 1 + i.
constexpr uint32_t kTagProperties = 3000;
constexpr uint32_t kTagGroups = 4000;
constexpr uint32_t kTagControls = 5000;
constexpr int32_t CountId(uint32_t collectionTag) { return int32_t(collectionTag) + 2; }
constexpr int32_t EntryId(uint32_t collectionTag, int32_t index) {
  return int32_t(collectionTag) + 1 + index;
}

// Limits of the layout. Page and group ids stay apart for at most 1000 of
// each; the item ids of one pop-up stay apart from the next control's for at
// most 100 items; control and shortcut counts are capped so that item ids
// (control id * 100 + 99) stay far inside a 32-bit id. Save refuses a model
// beyond them (kLayoutLimitErr); a saved count beyond them is not believed.
constexpr int32_t kMaxProperties = 1000;
constexpr int32_t kMaxGroups = 1000;
constexpr int32_t kMaxPopupItems = 100;
constexpr int32_t kMaxControls = 100000;
constexpr int32_t kMaxShortcuts = kMaxControls;
constexpr int32_t ItemId(int32_t controlId, int32_t item) { return controlId * 100 + item; }

constexpr int32_t kMaxItemControlId = (INT32_MAX - (kMaxPopupItems - 1)) / 100;
constexpr bool ItemIdsFit(int32_t controlId) {
  return controlId >= 0 && controlId <= kMaxItemControlId;
}

// Statuses of the model's own: the model exceeds a limit of the layout
// (Save); a number or flag record has the wrong size (reading).
constexpr OSStatus kLayoutLimitErr = 1010;
constexpr OSStatus kRecordSizeErr = 1011;

// Shortcuts.
constexpr uint32_t kTagShortcuts = FOUR_CHAR_CODE("StCt");
constexpr int32_t kShortcutCountId = 6000;
constexpr int32_t kShortcutFirstId = 6001;

// Element records.
constexpr uint32_t kKeyword = FOUR_CHAR_CODE("KyWd");
constexpr uint32_t kUserName = FOUR_CHAR_CODE("LcNm");
constexpr uint32_t kVisible = FOUR_CHAR_CODE("isVs");
constexpr uint32_t kParentName = FOUR_CHAR_CODE("PrNm");

// Group kind markers and page flags.
constexpr uint32_t kGroupMarker = FOUR_CHAR_CODE("gGrp");
constexpr uint32_t kRollDownMarker = FOUR_CHAR_CODE("RlDn");
constexpr uint32_t kScrollPaneMarker = FOUR_CHAR_CODE("ScPn");
constexpr uint32_t kShowInPrintPage = FOUR_CHAR_CODE("SPPg");
constexpr uint32_t kShowInApp = FOUR_CHAR_CODE("SApp");

// Control records.
constexpr uint32_t kOrder = FOUR_CHAR_CODE("Ordr");
constexpr uint32_t kPSData = FOUR_CHAR_CODE("PSDt");
constexpr uint32_t kControlFlags = FOUR_CHAR_CODE("CFlg");
constexpr char kFlagSeparator = '|';

// Boolean.
constexpr uint32_t kBooleanMarker = FOUR_CHAR_CODE("BlnC");
constexpr uint32_t kBoolCurrent = FOUR_CHAR_CODE("BCcV");
constexpr uint32_t kBoolDefault = FOUR_CHAR_CODE("BCdV");
constexpr uint32_t kBoolTrueText = FOUR_CHAR_CODE("BCtT");
constexpr uint32_t kBoolFalseText = FOUR_CHAR_CODE("BCfT");
constexpr uint32_t kBoolTruePS = FOUR_CHAR_CODE("BtPT");
constexpr uint32_t kBoolFalsePS = FOUR_CHAR_CODE("BfPT");

// Job note.
constexpr uint32_t kJobNoteMarker = FOUR_CHAR_CODE("JbNt");
constexpr uint32_t kNoteText = FOUR_CHAR_CODE("jNtT");
constexpr uint32_t kNoteDefault = FOUR_CHAR_CODE("jNDT");
constexpr uint32_t kNoteMaxLength = FOUR_CHAR_CODE("jMxL");
constexpr uint32_t kNoteFlags = FOUR_CHAR_CODE("jNtF");
constexpr uint32_t kNoteOn = FOUR_CHAR_CODE("jNOn");

// Pop-up and its items.
constexpr uint32_t kPopupMarker = FOUR_CHAR_CODE("PopC");
constexpr uint32_t kPopupMultiple = FOUR_CHAR_CODE("PCMS");
constexpr uint32_t kPopupDefault = FOUR_CHAR_CODE("PCDK");
constexpr uint32_t kPopupItemCount = FOUR_CHAR_CODE("PCIC");
constexpr uint32_t kItemKeyword = FOUR_CHAR_CODE("PCIK");
constexpr uint32_t kItemUserName = FOUR_CHAR_CODE("PCIN");
constexpr uint32_t kItemPS = FOUR_CHAR_CODE("PCIP");
constexpr uint32_t kItemSelected = FOUR_CHAR_CODE("PCIS");

// Range.
constexpr uint32_t kRangeMarker = FOUR_CHAR_CODE("RngC");
constexpr uint32_t kRangeValue = FOUR_CHAR_CODE("RCVl");
constexpr uint32_t kRangeMin = FOUR_CHAR_CODE("RCMn");
constexpr uint32_t kRangeMax = FOUR_CHAR_CODE("RCMx");
constexpr uint32_t kRangeIncrement = FOUR_CHAR_CODE("RCIn");
constexpr uint32_t kRangeDefault = FOUR_CHAR_CODE("RCDf");

// Special option.
constexpr uint32_t kSpecialValue = FOUR_CHAR_CODE("soVl");

// The value written into one-byte kind markers (readers ignore it).
constexpr uint8_t kMarkerValue = 1;

// Writing. Each returns the Settings status (0 on success).
OSStatus PutFlag(Settings& s, uint32_t tag, int32_t id, bool value);
OSStatus PutMarker(Settings& s, uint32_t tag, int32_t id);
OSStatus PutInt16(Settings& s, uint32_t tag, int32_t id, int16_t value);
OSStatus PutInt32(Settings& s, uint32_t tag, int32_t id, int32_t value);
// The text's bytes without terminator; a null text writes an empty record.
OSStatus PutText(Settings& s, uint32_t tag, int32_t id, const char* text);
OSStatus PutBytes(Settings& s, uint32_t tag, int32_t id, const void* data, int32_t size);

// Reading. A number or flag is taken only from a record of exactly its size:
// each returns 0 and sets value, or returns the Settings status of a missing
// record (-5751) or kRecordSizeErr, leaving value alone.
OSStatus GetFlag(Settings& s, uint32_t tag, int32_t id, bool& value);
OSStatus GetInt16(Settings& s, uint32_t tag, int32_t id, int16_t& value);
OSStatus GetInt32(Settings& s, uint32_t tag, int32_t id, int32_t& value);
// A count record (4 bytes) that lies within 0..limit; false otherwise, so a
// forged count never drives a loop past the layout.
bool GetCount(Settings& s, uint32_t tag, int32_t id, int32_t limit, int32_t& count);
// A new string of a text record; null when it is missing, empty (or holds
// an empty text) or unreadable.
std::unique_ptr<CString> GetText(Settings& s, uint32_t tag, int32_t id);
// The same into text, which has no buffer (absent) in those cases.
void GetText(Settings& s, uint32_t tag, int32_t id, CString& text);
// Replaces block with a copy of the record's bytes; false when the record
// is missing, empty or unreadable (block untouched) or memory runs out
// (block emptied).
bool GetBytes(Settings& s, uint32_t tag, int32_t id, PSBlock& block);
// The record's status when probed with a null buffer (0: it exists).
OSStatus Probe(Settings& s, uint32_t tag, int32_t id);

// A record viewed in place (size -1: missing), read as GetText and GetFlag
// read theirs.
void TextFrom(const void* data, int32_t size, CString& text);
void FlagFrom(const void* data, int32_t size, bool& value);
// As GetInt16 and GetBytes read theirs (false as GetBytes).
void Int16From(const void* data, int32_t size, int16_t& value);
bool BytesFrom(const void* data, int32_t size, PSBlock& block);

// Views the records (tags[i], id) of count tags with one lookup call; a
// record that cannot be viewed is missing (size -1).
void ViewRecords(Settings& s, int32_t id, int32_t count, const uint32_t* tags, const void** data, int32_t* sizes);

// The records of several tags under one id, viewed together.
template <size_t n>
struct Records {
  Records(Settings& s, int32_t id, const uint32_t (&tags)[n]) { ViewRecords(s, id, int32_t(n), tags, data, sizes); }
  void Text(size_t i, CString& text) const { TextFrom(data[i], sizes[i], text); }
  void Flag(size_t i, bool& value) const { FlagFrom(data[i], sizes[i], value); }
  void Int16(size_t i, int16_t& value) const { Int16From(data[i], sizes[i], value); }
  void Bytes(size_t i, PSBlock& block) const { BytesFrom(data[i], sizes[i], block); }
  bool Has(size_t i) const { return sizes[i] >= 0; }

  const void* data[n];
  int32_t sizes[n];
};

}  // namespace ppdrec
