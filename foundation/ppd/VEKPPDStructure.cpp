// The structure keywords of the maker's PPDs: property pages, declared group
// names, parents, the InstallableOptions group and the maker's versions.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "ppd/PPDStream.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXProperty.h"
#include "ppd/VEKPPD.h"
#include "ppd/VEKPPDParsing.h"

namespace {

using vekppd::Equal;

constexpr size_t kFirstGroupNames = 16;

// The flag words after "keyword/translation:", up to the end of the line.
template <typename Visit>
void ForEachFlagWord(PPDStream& line, Visit visit) {
  vekppd::ForEachWord(line, kFlagKeywordDelimiters, visit);
}

// "keyword/translation:" of a structure line; false when there is no
// translation (the keyword is then in keyword, possibly empty).
bool ReadNameAndTranslation(PPDStream& line, char* keyword, char* translation, bool& hasKeyword) {
  hasKeyword = PPDX::NextToken(line, keyword, kOptionKeywordDelimiters, true);
  if (!hasKeyword) return false;
  return PPDX::NextToken(line, translation, kTranslationStringDelimiters, false);
}

}  // namespace

PPDXErrorObj* VEKPPD::ParsePSKeywords(PPDStream& line, const char* keyword) {
  // Most lines of a PPD are none of these; their second character says so.
  const char second = keyword && keyword[0] == '*' ? keyword[1] : '\0';
  if (second != '%' && second != 'O' && second != 'C') return PPDX::ParsePSKeywords(line, keyword);
  if (Equal(keyword, "*%QWFileVersion") || Equal(keyword, "*%QWVersion")) {
    char value[kTokenSize];
    if (NextToken(line, value, kEndofLineDelimiters, true)) {
      auto& target = Equal(keyword, "*%QWFileVersion") ? mQWFileVersion : mQWVersion;
      target.reset(new (std::nothrow) CString(value));
    }
    return nullptr;
  }
  if (Equal(keyword, "*OpenGroup")) return ParseInstallableGroup(line, true);
  if (Equal(keyword, "*CloseGroup")) return ParseInstallableGroup(line, false);
  return PPDX::ParsePSKeywords(line, keyword);
}

PPDXErrorObj* VEKPPD::ParseInstallableGroup(PPDStream& line, bool open) {
  char name[kTokenSize];
  if (!NextToken(line, name, kOptionKeywordDelimiters, true) || !Equal(name, "InstallableOptions"))
    return nullptr;
  mInstallableOptions = open;
  if (!open || mInstallableRollDown || !mGroups) return nullptr;
  char translation[kTokenSize];
  if (!NextToken(line, translation, kOptionKeywordDelimiters, true)) translation[0] = '\0';
  Convert(translation);
  mInstallableRollDown = new (std::nothrow) PPDXRollDown("InstallableOptions", translation, true);
  mGroups->Add(mInstallableRollDown);
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParsePropertyPage(PPDStream& line) {
  char keyword[kTokenSize], translation[kTokenSize];
  bool hasKeyword;
  bool hasTranslation = ReadNameAndTranslation(line, keyword, translation, hasKeyword);
  if (!hasKeyword) return NewPPDError(PPDErr_PropPageParsing, nullptr, false);
  if (PageExists(ppdtext::Key(keyword))) return NewPPDError(PPDErr_Duplicate, nullptr, false);
  if (!hasTranslation) return nullptr;
  Convert(translation);
  bool visible = false, showInPrintPage = true, showInApp = true;
  ForEachFlagWord(line, [&](std::string_view word) {
    if (word == "True") visible = true;
    else if (word == "Prop") showInApp = false;
    else if (word == "App") showInPrintPage = false;
  });
  if (!visible && !ParseHidden()) return nullptr;
  if (mProperties) {
    mProperties->Add(new (std::nothrow)
                         PPDXProperty(keyword, translation, visible, showInPrintPage, showInApp));
  }
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParseGroupName(PPDStream& line) {
  char keyword[kTokenSize], translation[kTokenSize];
  bool hasKeyword;
  bool hasTranslation = ReadNameAndTranslation(line, keyword, translation, hasKeyword);
  if (!hasKeyword) return NewPPDError(PPDErr_GroupNameParsing, keyword, false);
  // Hashed once for the tables it is looked up in.
  const ppdtext::Key key(keyword);
  if (MayBeGroup(key) && FindGroup(key)) return NewPPDError(PPDErr_Duplicate, keyword, false);
  if (!hasTranslation) return nullptr;
  Convert(translation);
  bool visible = false;
  ForEachFlagWord(line, [&](std::string_view word) {
    if (word == "True") visible = true;
  });
  if (!visible && !ParseHidden()) return nullptr;
  AddNewGroupName(key, translation, visible);
  return nullptr;
}

bool VEKPPD::MayBeGroup(const ppdtext::Key& keyword) const {
  // While the PPD is read, every group is made from a declared group name
  // but the InstallableOptions roll-down: a keyword no name declared needs no
  // search among the groups.
  if (!mGroupNameIndexComplete) return true;
  if (mInstallableRollDown && mInstallableRollDown->Keyword() &&
      keyword.View() == mInstallableRollDown->Keyword())
    return true;
  return mGroupNameIndex.Find(keyword.View(), keyword.hash,
                              [this](uint32_t id) { return GroupNameKeyword(mGroupNames[id]); },
                              [](uint32_t) { return true; }) != ppdtext::TextTable::kNone;
}

void VEKPPD::AddGroupNameToList(const char* keyword, const char* translation, bool visible) {
  const ppdtext::Key key(keyword);
  if (!FindGroup(key)) AddNewGroupName(key, translation, visible);
}

void VEKPPD::AddNewGroupName(const ppdtext::Key& keyword, const char* translation, bool visible) {
  if (PageExists(keyword)) return;
  const std::string_view k = keyword.View(), t(translation ? translation : "");
  // Only the first name of a keyword is ever looked up: a later one is not
  // kept, so that the names' keywords are distinct while the index is
  // complete.
  const uint32_t hash = keyword.hash;
  ppdtext::TextTable::Place place{0, ppdtext::TextTable::kNone};
  if (mGroupNameIndexComplete) {
    if (mGroupNameIndex.Reserve(mGroupNames.size() + 1)) {
      place = mGroupNameIndex.Locate(k, hash, [this](uint32_t id) { return GroupNameKeyword(mGroupNames[id]); });
      if (place.id != ppdtext::TextTable::kNone) return;
    } else {
      mGroupNameIndexComplete = false;
    }
  }
  // Both texts go to one growing block: no allocation per name.
  const size_t at = mGroupNameTexts.size();
  if (at + k.size() + t.size() + 2 > UINT32_MAX || mGroupNames.size() >= UINT32_MAX) return;
  try {
    // Room for a few names at once: growing from nothing took a dozen
    // allocations for the first ten names.
    if (mGroupNames.empty()) {
      mGroupNames.reserve(kFirstGroupNames);
      mGroupNameTexts.reserve(kFirstGroupNames * 32);
    }
    // Appended, not resized and then filled: no byte is written twice.
    mGroupNameTexts.insert(mGroupNameTexts.end(), k.begin(), k.end());
    mGroupNameTexts.push_back('\0');
    mGroupNameTexts.insert(mGroupNameTexts.end(), t.begin(), t.end());
    mGroupNameTexts.push_back('\0');
    mGroupNames.push_back({uint32_t(at), uint32_t(k.size()), hash, visible, false});
  } catch (const std::bad_alloc&) {
    mGroupNameTexts.resize(at);
    return;
  }
  if (mGroupNameIndexComplete) mGroupNameIndex.Fill(place.slot, uint32_t(mGroupNames.size() - 1), hash);
}

VEKPPD::GroupName* VEKPPD::FindGroupName(const char* keyword) {
  // A null keyword counts as "".
  std::string_view text(keyword ? keyword : "");
  if (mGroupNameIndexComplete) {
    // A parent line mostly names the group name declared just before it.
    if (!mGroupNames.empty() && GroupNameKeyword(mGroupNames.back()) == text) return &mGroupNames.back();
    int64_t found =
        mGroupNameIndex.Find(text, [this](uint32_t id) { return GroupNameKeyword(mGroupNames[id]); });
    return found == ppdtext::TextTable::kNone ? nullptr : &mGroupNames[size_t(found)];
  }
  for (GroupName& name : mGroupNames) {
    if (GroupNameKeyword(name) == text) return &name;
  }
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParseParent(PPDStream& line) {
  char child[kTokenSize], parent[kTokenSize];
  if (!NextToken(line, child, kOptionKeywordDelimiters, true))
    return NewPPDError(PPDErr_ParentParsing, nullptr, false);
  if (!NextToken(line, parent, kOptionKeywordDelimiters, true))
    return NewPPDError(PPDErr_ParentParsing, child, false);
  enum { kNeither, kScrollPane, kRollDown } kind = kNeither;
  bool visible = false;
  ForEachFlagWord(line, [&](std::string_view word) {
    if (word == "True") visible = true;
    else if (word == "Scrollpane") kind = kScrollPane;
    else if (word == "Rolldown") kind = kRollDown;
  });
  if (!visible && !ParseHidden()) return nullptr;
  GroupName* declared = FindGroupName(child);
  if (!declared || !mGroups) return nullptr;
  const char* keyword = GroupNameText(declared->keyword);
  const char* translation = GroupNameText(declared->Translation());
  if (kind == kScrollPane) {
    PPDXProperty* page = mProperties ? mProperties->Find(parent, true) : nullptr;
    if (!page) return NewPPDError(PPDErr_ParentParsingNoParent, parent, false);
    auto* pane = new (std::nothrow) PPDXScrollPane(keyword, translation, visible);
    if (!pane) return nullptr;
    declared->made = true;
    pane->SetParent(page);
    page->SetScrollDown(pane);
    mGroups->Add(pane);
  } else if (kind == kRollDown) {
    if (!mLastParent || !Equal(mLastParent->Keyword(), parent)) {
      mLastParent = FindGroup(parent);
      mLastParentPane = dynamic_cast<PPDXScrollPane*>(mLastParent);
    }
    PPDXScrollPane* pane = mLastParentPane;
    if (!pane) return NewPPDError(PPDErr_ParentParsingNoParent, parent, false);
    auto* rollDown = new (std::nothrow) PPDXRollDown(keyword, translation, visible);
    if (!rollDown) return nullptr;
    declared->made = true;
    rollDown->SetParent(pane);
    if (pane->RollDowns()) pane->RollDowns()->Add(rollDown);
    mGroups->Add(rollDown, declared->hash);
  }
  return nullptr;
}

PPDXGroup* VEKPPD::FindAndCreateParent(const char* name) {
  if (!mGroups) return nullptr;
  GroupName* declared = FindGroupName(name);
  if (!declared) return nullptr;
  if (PPDXGroup* group = FindGroup(name)) return group;
  auto* group = new (std::nothrow)
      PPDXGroup(GroupNameText(declared->keyword), GroupNameText(declared->Translation()), declared->visible);
  if (group) declared->made = true;
  mGroups->Add(group);
  return group;
}

void VEKPPD::CollectOrphanGroups() {
  if (!ParseOrphans() || !mGroups) return;
  for (const GroupName& name : mGroupNames) {
    // A name a group was made from needs no search.
    if (name.made || FindGroup(GroupNameText(name.keyword))) continue;
    mGroups->Add(new (std::nothrow) PPDXGroup(GroupNameText(name.keyword), GroupNameText(name.Translation()), name.visible));
  }
}
