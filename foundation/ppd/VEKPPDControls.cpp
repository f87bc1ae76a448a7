// The control keywords of the maker's PPDs: the control line and the lines
// that follow it (group, OpenUI, job note, range), special options,
// shortcuts, constraint lines and the pop-ups fed by the print server. The
// OpenUI blocks themselves are read in VEKPPDBlocks.cpp.
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "ppd/Constraints.h"
#include "ppd/PPDStream.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXOptionModel.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VEKPPD.h"
#include "ppd/VEKPPDParsing.h"

using vekppd::Equal;
using vekppd::StartsWith;

// Matches are exact and case-sensitive, and a null keyword matches none of the four, because Equal
// refuses null.
bool vekppd::IsOpenUIKeyword(const char* keyword) {
  return Equal(keyword, "*OpenUI") || Equal(keyword, "*QWOpenUI") || Equal(keyword, "*OpenUIVEK") ||
         Equal(keyword, "*BeginUI");
}

bool vekppd::IsCloseUIKeyword(const char* keyword) {
  return Equal(keyword, "*CloseUI") || Equal(keyword, "*QWCloseUI") ||
         Equal(keyword, "*CloseUIVEK") || Equal(keyword, "*EndUI");
}

// Only the first run of digits counts, after at most one '+' or '-': "12ab" gives 12, "-7" gives
// -7, and "-" or "abc" gives 0.
int32_t vekppd::LeadingNumber(const char* text) {
  if (!text) return 0;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // The running value stops at INT32_MAX + 1, so "-99999999999" becomes -2147483648 (INT32_MIN)
    // and "99999999999" is cut to INT32_MAX below.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return int32_t(value);
}

namespace {

PPDXErrorObj* Error(short code, const char* text) { return NewPPDError(code, text, false); }

// Whether the option keyword that follows in line ends at a slash, that is,
// whether a translation follows it.
bool TranslationFollows(const PPDStream& line) {
  // Scans a separate stream and stops at the first slash or colon: "Opt/Text:" gives true, "Opt:"
  // gives false, and a line with neither gives false.
  PPDStream probe(line);
  char c;
  while (probe.GetChar(c)) {
    if (c == '/') return true;
    if (c == ':') return false;
  }
  return false;
}

// The bit of a job-note flag word, 0 for a word the table does not hold;
// refused is set for a word beyond the supported level.
JobNoteFlag JobNoteFlagBit(const char* word, bool& refused) {
  // Levels 0, 1 and 2 stop at these table positions.
  static const int kLevelLimits[] = {9, 12, 15};
  refused = false;
  // Linear search of jnFlags for the first entry whose word is equal. Only support levels 0 to 2
  // cap the position: at level 1, position 12 is refused and position 11 gives its bit. Any other
  // level accepts every entry.
  for (int position = 0; position < int(sizeof jnFlags / sizeof jnFlags[0]); ++position) {
    if (!Equal(word, jnFlags[position].word)) continue;
    int level = VEKPPD::sExtensionsSupport;
    if (level >= 0 && level <= 2 && position >= kLevelLimits[level]) {
      refused = true;
      return 0;
    }
    return jnFlags[position].bit;
  }
  return 0;
}

}  // namespace

// The control keyword and its flag words come from this line, and the next line must be a group
// line or an OpenUI line. A duplicate keyword is refused before any flag word is read.
PPDXErrorObj* VEKPPD::ParseControl(PPDStream& line) {
  char keyword[kTokenSize];
  if (!NextToken(line, keyword, kMainKeywordDelimiters, true))
    return Error(PPDErr_ControlParsing, keyword);
  if (FindControl(keyword)) return Error(PPDErr_Duplicate, nullptr);
  // Every CString still in flags.list is deleted by OwnedStrings' destructor on every return path,
  // so the flag words never outlive this call unless a control has taken them off the list.
  vekppd::OwnedStrings flags;
  vekppd::ForEachToken(line, kFlagKeywordDelimiters, [&](const char* word) {
    auto* flag = new (std::nothrow) CString(word);
    // A word whose string or list node cannot be allocated is dropped, and a string that got no
    // node is deleted here.
    if (flag && !flags.list.PushBack(flag).Node()) delete flag;
  });
  char next[kTokenSize];
  // End of input right after the control line, or a blank next line, makes nothing and reports
  // nothing.
  if (!ReadLine(next)) return nullptr;
  PPDStream nextLine(next, long(std::strlen(next)));
  char nextKeyword[kTokenSize];
  if (!NextToken(nextLine, nextKeyword, kMainKeywordDelimiters, true)) return nullptr;
  if (Equal(nextKeyword, "*%VEKGroup")) return ParseGroup(nextLine, keyword, flags.list);
  if (vekppd::IsOpenUIKeyword(nextKeyword)) return ParseOpenUI(nextLine, keyword, flags.list, nullptr);
  // Any other keyword on the following line is reported under the control's keyword.
  return Error(PPDErr_ControlParsing, keyword);
}

PPDXErrorObj* VEKPPD::ParseGroup(PPDStream& line, const char* controlKeyword, PointerList& flags) {
  char keyword[kTokenSize];
  if (!NextToken(line, keyword, kMainKeywordDelimiters, true)) return Error(PPDErr_GroupParsing, keyword);
  // A group line naming another control is skipped without an error, while a group line with no
  // keyword at all is an error.
  if (!Equal(keyword, controlKeyword)) return nullptr;
  char name[kTokenSize];
  if (!NextToken(line, name, kOptionKeywordDelimiters, true)) return nullptr;
  PPDXGroup* group = FindGroup(name);
  // A group that does not exist yet is made from its declared group name; an undeclared name
  // leaves group null.
  if (!group) group = FindAndCreateParent(name);
  char next[kTokenSize];
  if (!ReadLine(next)) return nullptr;
  PPDStream nextLine(next, long(std::strlen(next)));
  char nextKeyword[kTokenSize];
  if (!NextToken(nextLine, nextKeyword, kMainKeywordDelimiters, true)) return nullptr;
  if (Equal(nextKeyword, "*%VEKJobNote")) {
    // dynamic_cast yields null when the group is not a roll-down or is null. ParseJobNote then
    // puts the note in the "TVQWNotes" group.
    return ParseJobNote(nextLine, controlKeyword, flags, dynamic_cast<PPDXRollDown*>(group));
  }
  if (Equal(nextKeyword, "*%VEKRange") || Equal(nextKeyword, "*%VEKUnitRange"))
    return ParseRange(nextLine, controlKeyword, flags, group);
  if (vekppd::IsOpenUIKeyword(nextKeyword)) return ParseOpenUI(nextLine, controlKeyword, flags, group);
  return Error(PPDErr_GroupParsing, controlKeyword);
}

PPDXErrorObj* VEKPPD::ParseOpenUI(PPDStream& line, const char* controlKeyword, PointerList& flags,
                                  PPDXGroup* group) {
  // The option keyword is read and otherwise ignored: the control takes the
  // keyword of its control line.
  bool hasTranslation = TranslationFollows(line);
  char option[kTokenSize];
  if (!NextToken(line, option, kOptionKeywordDelimiters, true))
    return Error(PPDErr_OpenUIParsing, controlKeyword);
  char translation[kTokenSize] = "";
  // Without a slash, the translation stays empty; Convert still runs on it.
  if (hasTranslation && !NextToken(line, translation, kTranslationStringDelimiters, true))
    translation[0] = '\0';
  Convert(translation);
  char type[kTokenSize];
  if (!NextToken(line, type, kRangeStringDelimiters, true))
    return Error(PPDErr_InvalidOpenUIType, controlKeyword);
  // The type must match exactly. The two pop-up kinds differ only in the last argument, which is
  // true for PickMany.
  if (Equal(type, "Boolean")) return ParseBooleanControl(controlKeyword, translation, flags, group);
  if (Equal(type, "PickOne")) return ParsePopupControl(controlKeyword, translation, flags, group, false);
  if (Equal(type, "PickMany")) return ParsePopupControl(controlKeyword, translation, flags, group, true);
  return Error(PPDErr_InvalidOpenUIType, controlKeyword);
}

PPDXErrorObj* VEKPPD::ParseJobNote(PPDStream& line, const char* controlKeyword, PointerList& flags,
                                   PPDXGroup* group) {
  return ParseJobNote(line, controlKeyword, flags, group, true);
}

// A job-note line with no control line before it: it has no flags, its keyword is not checked
// against anything, and it always goes to the "TVQWNotes" group.
PPDXErrorObj* VEKPPD::ParseJobNote(PPDStream& line) {
  PointerList noFlags;
  return ParseJobNote(line, nullptr, noFlags, nullptr, false);
}

PPDXErrorObj* VEKPPD::ParseJobNote(PPDStream& line, const char* controlKeyword, PointerList& flags,
                                   PPDXGroup* group, bool groupForm) {
  char keyword[kTokenSize];
  if (!NextToken(line, keyword, kOptionKeywordDelimiters, true))
    return Error(PPDErr_JobNoteParsing, groupForm ? keyword : nullptr);
  if (groupForm && !Equal(keyword, controlKeyword)) return Error(PPDErr_JobNoteParsing, controlKeyword);
  char translation[kTokenSize];
  // A missing translation or length token drops the note without an error.
  if (!NextToken(line, translation, kTranslationStringDelimiters, false)) return nullptr;
  Convert(translation);
  char token[kTokenSize];
  if (!NextToken(line, token, kFlagKeywordDelimiters, true)) return nullptr;
  // The first flag token sets the note's maximum length through LeadingNumber: "80" gives 80, and
  // a word that is not a number gives 0.
  int32_t maxLength = vekppd::LeadingNumber(token);
  JobNoteFlag flagWord = 0;
  bool refused = false;
  // Every flag word is read and its bit ORed in. Words not in the table add nothing, and a single
  // word above the support level refuses the whole note.
  vekppd::ForEachToken(line, kFlagKeywordDelimiters, [&](const char* word) {
    bool wordRefused;
    flagWord |= JobNoteFlagBit(word, wordRefused);
    refused = refused || wordRefused;
  });
  if (refused) return Error(PPDErr_UnsupportedJobNoteFlag, keyword);

  CString* defaultNotes = nullptr;
  unsigned char* ps = nullptr;
  int32_t psLength = 0;
  // May consume one more line, a default text or PostScript for this keyword; both outputs stay
  // null or 0 when there is none.
  ReadJobNoteExtra(keyword, defaultNotes, ps, psLength);

  if (!group || !groupForm) group = FindGroup("TVQWNotes");
  auto* note = new (std::nothrow) PPDXJobNote(keyword, translation, flags, ps, psLength, defaultNotes,
                                              LanguageEncoding(), true, maxLength, flagWord);
  // ps and defaultNotes were meant for the note, so on failure they are freed here.
  if (!note) {
    std::free(ps);
    delete defaultNotes;
    return Error(PPDErr_OutOfMemory, keyword);
  }
  SetupControl(group, note, false);
  MapKeyword(keyword, note);
  return nullptr;
}

void VEKPPD::ReadJobNoteExtra(const char* keyword, CString*& defaultNotes, unsigned char*& ps,
                              int32_t& psLength) {
  char next[kTokenSize];
  // Peeking first leaves an unrelated next line for the main parse.
  if (!PeekLine(next)) return;
  PPDStream peek(next, long(std::strlen(next)));
  char nextKeyword[kTokenSize];
  if (!NextToken(peek, nextKeyword, kMainKeywordDelimiters, true)) return;
  bool isDefault = StartsWith(nextKeyword, "*%De");
  // "*%QWNotes1" carries the PostScript of "*QWNotes1".
  bool isPostScript = !isDefault && std::strlen(nextKeyword) >= 2 && keyword[0] &&
                      Equal(nextKeyword + 2, keyword + 1);
  if (!isDefault && !isPostScript) return;
  // Consume the line from the parse stream itself, so that a PostScript
  // value continues on the lines after it.
  if (!ReadLine(next)) return;
  PPDStream extra(next, long(std::strlen(next)));
  // Re-reading the keyword moves the extra stream past it, to the value.
  NextToken(extra, nextKeyword, kMainKeywordDelimiters, true);
  if (isDefault) {
    char value[kTokenSize];
    // An empty or missing value, or a failed allocation, leaves defaultNotes null.
    if (NextToken(extra, value, kFlagKeywordDelimiters, true) && value[0])
      defaultNotes = new (std::nothrow) CString(value);
    return;
  }
  char value[kQuotesStringSizeLimit];
  unsigned long count = GetPostscriptString(extra, value, kQuotesStringSizeLimit);
  ps = vekppd::CopyBytes(value, count);
  // A count of 0 or a failed copy gives a null ps with length 0.
  psLength = ps ? int32_t(count) : 0;
}

PPDXErrorObj* VEKPPD::ParseRange(PPDStream& line, const char* controlKeyword, PointerList& flags,
                                 PPDXGroup* group) {
  char keyword[kTokenSize];
  // The range line must repeat its control keyword; a mismatch here is an error, unlike in
  // ParseGroup.
  if (!NextToken(line, keyword, kOptionKeywordDelimiters, true) || !Equal(keyword, controlKeyword))
    return Error(PPDErr_RangeParsing, controlKeyword);
  char translation[kTokenSize];
  if (!NextToken(line, translation, kTranslationStringDelimiters, false)) return nullptr;
  Convert(translation);
  line.SkipWhiteSpace();
  char c;
  if (!line.GetChar(c) || c != '(') return Error(PPDErr_RangeParsing, controlKeyword);
  // Each number goes through LeadingNumber after the '(' is read, so "10pt" gives 10 and a
  // non-numeric token gives 0. A missing token is an error.
  int32_t numbers[4];  // minimum, maximum, increment, default
  for (int32_t& number : numbers) {
    char token[kTokenSize];
    if (!NextToken(line, token, kRangeStringDelimiters, true)) return Error(PPDErr_RangeParsing, controlKeyword);
    number = vekppd::LeadingNumber(token);
  }
  char value[kQuotesStringSizeLimit];
  unsigned long count = GetPostscriptString(line, value, kQuotesStringSizeLimit);
  // Missing PostScript is recorded and parsing goes on, which makes a range with a null ps.
  if (count == 0) AddError(Error(PPDErr_NoPostscript, controlKeyword));
  // A range without a group is only made when ParseOrphans() allows it.
  if (!group && !ParseOrphans()) return Error(PPDErr_NoParent, controlKeyword);
  unsigned char* ps = vekppd::CopyBytes(value, count);
  auto* range = new (std::nothrow) PPDXRangeControl(controlKeyword, translation, flags, ps,
                                                    ps ? int32_t(count) : 0, numbers[0], numbers[1],
                                                    numbers[2], numbers[3], true);
  if (!range) {
    std::free(ps);
    return Error(PPDErr_OutOfMemory, controlKeyword);
  }
  SetupControl(group, range, true);
  MapKeyword(controlKeyword, range);
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParseSpecialOption(PPDStream& line) {
  char keyword[kTokenSize], value[kTokenSize];
  // A missing or empty keyword or value drops the line silently. The value is the rest of the
  // line.
  if (!NextToken(line, keyword, kSpecialOptionKeywordDelimiter, true) || !keyword[0]) return nullptr;
  if (!NextToken(line, value, kEndofLineDelimiters, true) || !value[0]) return nullptr;
  PointerList noFlags;
  // The keyword is used as both keyword and translation, and no flags or PostScript are given.
  SetupControl(nullptr, new (std::nothrow) PPDXSpecialOption(keyword, keyword, noFlags, value, nullptr, 0, false),
               false);
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParseShortcut(PPDStream& line) {
  char name[kTokenSize];
  // Blanks alone make an empty name, which no control has: it is reported
  // when the shortcuts are resolved.
  if (!NextToken(line, name, kEndofLineDelimiters, true)) return nullptr;
  if (!PPDXControl::ValidKeyword(name)) return Error(PPDErr_BadShortcut, name);
  auto copy = std::unique_ptr<CString>(new (std::nothrow) CString(name));
  // A name whose copy cannot be allocated is dropped without an error.
  if (copy) mShortcutNames.push_back(std::move(copy));
  return nullptr;
}

void VEKPPD::ResolveShortcuts() {
  if (!mModel || !mControls) return;
  // A search passes over every control of its keyword that the display
  // filter hides, and a PPD may repeat both a name and such controls any
  // number of times: a name is searched for once. Nothing changes between
  // the searches, so a repeated name finds what its first line found. The
  // last line is searched for all the same, for the cursor it leaves.
  const size_t count = mShortcutNames.size();
  // A name whose copy holds null is treated as "" by the table.
  auto nameOf = [this](uint32_t line) -> const char* {
    const char* name = *mShortcutNames[line];
    return name ? name : "";
  };
  ppdtext::TextTable searched;        // the first line of each name
  std::vector<PPDXControl*> results;  // by line
  // Remembering needs more than one name, ids that fit in 32 bits and a table with room for all of
  // them. Otherwise every line is searched.
  bool remembering = count > 1 && count <= UINT32_MAX && searched.Reserve(count);
  if (remembering) {
    try {
      results.resize(count);
    } catch (const std::bad_alloc&) {
      remembering = false;
    }
  }
  PointerList found;
  for (size_t line = 0; line < count; ++line) {
    const char* name = *mShortcutNames[line];
    PPDXControl* control = nullptr;
    bool known = false;
    if (remembering && line + 1 < count) {
      const std::string_view text(nameOf(uint32_t(line)));
      const uint32_t hash = ppdtext::Hash(text);
      const ppdtext::TextTable::Place place = searched.Locate(text, hash, nameOf);
      known = place.id != ppdtext::TextTable::kNone;
      // The id stored for a name is the line that first searched it, so results[id] holds that
      // line's control, which may be null.
      if (known) control = results[size_t(place.id)];
      else searched.Fill(place.slot, uint32_t(line), hash);
    }
    if (!known) {
      CNTL_TYPE type;
      // The filtered walk: a hidden or parentless control is not found while
      // the display filter hides it.
      control = mControls->Find(name, type, true);
      if (remembering) results[line] = control;
    }
    // Controls are listed in line order, repeats included, and a name that finds nothing is
    // reported once for each line it appears on.
    if (control) found.PushBack(static_cast<PPDXElement*>(control));
    else AddError(Error(PPDErr_BadShortcut, name));
  }
  mModel->SetShortcuts(new (std::nothrow) PPDXShortcuts(found));
}

PPDXErrorObj* VEKPPD::ParseUIConstraint(PPDStream& line, bool requirement) {
  char k1[kTokenSize], t[kTokenSize], o1[kTokenSize] = "", k2[kTokenSize] = "", o2[kTokenSize] = "";
  line.SkipWhiteSpace();
  // Either "*K1 O1 *K2 O2" or "*K1 *K2 O2", and the last option may be missing. With "*Duplex
  // *PageSize", o1 and o2 stay "" and k2 is "*PageSize".
  if (!NextToken(line, k1, kConstraintDelimiters, true)) return nullptr;
  line.SkipWhiteSpace();
  if (!NextToken(line, t, kConstraintDelimiters, true)) return nullptr;
  // A second token without a leading '*' is the first option, so the second keyword follows it.
  if (t[0] != '*') {
    std::strcpy(o1, t);
    line.SkipWhiteSpace();
    if (!NextToken(line, k2, kConstraintDelimiters, true)) k2[0] = '\0';
  } else {
    std::strcpy(k2, t);
  }
  // A constraint without a second keyword is an error.
  if (!k2[0]) return Error(PPDErr_BadConstraint, nullptr);
  line.SkipWhiteSpace();
  if (!NextToken(line, o2, kConstraintDelimiters, true)) o2[0] = '\0';
  CStringSoup* strings = mConstraintStrings ? mConstraintStrings->Table() : nullptr;
  ConstraintForest* table = requirement ? mRequirements.get() : mConstraints.get();
  // Without a string table or a target forest, the constraint is dropped without an error.
  if (!strings || !table) return nullptr;
  // Interned in this order (O2, K2, O1, K1) when the table is first used.
  int32_t o2Text = strings->Record(o2);
  int32_t k2Text = strings->Record(k2);
  int32_t o1Text = strings->Record(o1);
  int32_t k1Text = strings->Record(k1);
  // The interned ids are passed in K1, O1, K2, O2 order, whatever order they were recorded in.
  table->insertRecorded(*strings, k1Text, o1Text, k2Text, o2Text);
  return nullptr;
}

PPDXControl* VEKPPD::PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                        const char* userName, PointerList& items,
                                        CString* defaultKeyword) {
  if (!mControls) return nullptr;
  // A group name is declared first, with the keyword as its own translation and made visible,
  // unless such a group already exists. The lookup that follows may still find no group.
  AddGroupNameToList(groupKeyword, groupKeyword, true);
  PPDXGroup* group = FindGroup(groupKeyword);
  PointerList noFlags;
  auto* control = new (std::nothrow)
      PPDXPopupControl(keyword, userName, noFlags, true, false, items, defaultKeyword);
  // Returns null when there are no controls or the control cannot be allocated; otherwise the
  // control is registered with its group.
  if (!control) return nullptr;
  SetupControl(group, control, true);
  return control;
}

bool VEKPPD::PPDReconcilePopupMenu(const char* keyword, const char* userName, PointerList& items,
                                   CString* defaultKeyword) {
  // Runs on the colour pane's worker: the pop-up walk leaves the display
  // filter alone.
  if (!mControls || !keyword) return false;
  for (PPDXPopupControl* popup = mControls->FirstPopupControl(); popup;
       popup = mControls->NextPopupControl()) {
    // Only the first pop-up whose keyword matches is rebuilt, and its result is returned. false
    // means no pop-up matched.
    if (Equal(popup->Keyword(), keyword)) return popup->Rebuild(userName, items, defaultKeyword);
  }
  return false;
}
