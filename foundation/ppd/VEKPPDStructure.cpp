// The structure keywords of the maker's PPDs: property pages, declared group
// names, parents, the InstallableOptions group and the maker's versions.
#include <cstring>
#include <new>

#include "ppd/PPDStream.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXProperty.h"
#include "ppd/VEKPPD.h"
#include "ppd/VEKPPDParsing.h"

namespace {

using vekppd::Equal;

// The flag words after "keyword/translation:", up to the end of the line.
template <typename Visit>
void ForEachFlagWord(PPDStream& line, Visit visit) {
  vekppd::ForEachToken(line, kFlagKeywordDelimiters, visit);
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
  if (PageExists(keyword)) return NewPPDError(PPDErr_Duplicate, nullptr, false);
  if (!hasTranslation) return nullptr;
  Convert(translation);
  bool visible = false, showInPrintPage = true, showInApp = true;
  ForEachFlagWord(line, [&](const char* word) {
    if (Equal(word, "True")) visible = true;
    else if (Equal(word, "Prop")) showInApp = false;
    else if (Equal(word, "App")) showInPrintPage = false;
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
  if (FindGroup(keyword)) return NewPPDError(PPDErr_Duplicate, keyword, false);
  if (!hasTranslation) return nullptr;
  Convert(translation);
  bool visible = false;
  ForEachFlagWord(line, [&](const char* word) {
    if (Equal(word, "True")) visible = true;
  });
  if (!visible && !ParseHidden()) return nullptr;
  AddGroupNameToList(keyword, translation, visible);
  return nullptr;
}

void VEKPPD::AddGroupNameToList(const char* keyword, const char* translation, bool visible) {
  if (FindGroup(keyword) || PageExists(keyword)) return;
  try {
    mGroupNames.push_back({keyword ? keyword : "", translation ? translation : "", visible});
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!mGroupNameIndex.Add(uint32_t(mGroupNames.size() - 1), mGroupNames.back().keyword))
    mGroupNameIndexComplete = false;
}

const VEKPPD::GroupName* VEKPPD::FindGroupName(const char* keyword) const {
  // A null keyword counts as "".
  std::string_view text(keyword ? keyword : "");
  if (mGroupNameIndexComplete) {
    int64_t found = mGroupNameIndex.Find(text, [this](uint32_t id) -> const std::string& { return mGroupNames[id].keyword; });
    return found == ppdtext::TextTable::kNone ? nullptr : &mGroupNames[size_t(found)];
  }
  for (const GroupName& name : mGroupNames) {
    if (name.keyword == text) return &name;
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
  ForEachFlagWord(line, [&](const char* word) {
    if (Equal(word, "True")) visible = true;
    else if (Equal(word, "Scrollpane")) kind = kScrollPane;
    else if (Equal(word, "Rolldown")) kind = kRollDown;
  });
  if (!visible && !ParseHidden()) return nullptr;
  const GroupName* declared = FindGroupName(child);
  if (!declared || !mGroups) return nullptr;
  if (kind == kScrollPane) {
    PPDXProperty* page = mProperties ? mProperties->Find(parent, true) : nullptr;
    if (!page) return NewPPDError(PPDErr_ParentParsingNoParent, parent, false);
    auto* pane = new (std::nothrow) PPDXScrollPane(declared->keyword.c_str(), declared->translation.c_str(), visible);
    if (!pane) return nullptr;
    pane->SetParent(page);
    page->SetScrollDown(pane);
    mGroups->Add(pane);
  } else if (kind == kRollDown) {
    auto* pane = dynamic_cast<PPDXScrollPane*>(FindGroup(parent));
    if (!pane) return NewPPDError(PPDErr_ParentParsingNoParent, parent, false);
    auto* rollDown = new (std::nothrow) PPDXRollDown(declared->keyword.c_str(), declared->translation.c_str(), visible);
    if (!rollDown) return nullptr;
    rollDown->SetParent(pane);
    if (pane->RollDowns()) pane->RollDowns()->Add(rollDown);
    mGroups->Add(rollDown);
  }
  return nullptr;
}

PPDXGroup* VEKPPD::FindAndCreateParent(const char* name) {
  if (!mGroups) return nullptr;
  const GroupName* declared = FindGroupName(name);
  if (!declared) return nullptr;
  if (PPDXGroup* group = FindGroup(name)) return group;
  auto* group = new (std::nothrow) PPDXGroup(declared->keyword.c_str(), declared->translation.c_str(), declared->visible);
  mGroups->Add(group);
  return group;
}

void VEKPPD::CollectOrphanGroups() {
  if (!ParseOrphans() || !mGroups) return;
  for (const GroupName& name : mGroupNames) {
    if (FindGroup(name.keyword.c_str())) continue;
    mGroups->Add(new (std::nothrow) PPDXGroup(name.keyword.c_str(), name.translation.c_str(), name.visible));
  }
}
