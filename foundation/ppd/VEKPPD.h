// VEKPPD: the PPD document the panes work with. It parses a printer's PPD
// with the maker's extension keywords into the option model (property pages,
// groups, controls, shortcuts, constraints) and saves and restores that model
// in a Settings record.
//
// The parse is a loop over the lines of the file that dispatches each line
// by its keyword to a small handler; a handler reads the rest of its line and
// may read further lines of the declaration from the parse stream. Handlers
// return their error (null for none); the loop records it and stops at a
// fatal one. The handlers of the structure keywords are in
// VEKPPDStructure.cpp, those of the controls in VEKPPDControls.cpp and
// VEKPPDBlocks.cpp.
//
// A document is made by the printer's PPD location or restored from a saved
// model; it is shared by reference counting (PPDX). Used on the print
// dialog's thread; the colour pane's worker adds server-fed pop-ups
// (PPDCreatePopupMenu, PPDReconcilePopupMenu) while the dialog's thread
// leaves the model alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/PointerList.h"
#include "ppd/DisplayOptions.h"
#include "ppd/PPDX.h"
#include "ppd/TextTable.h"

class ConstraintForest;
class ConstraintStrings;
class KeywordTo_PPDControl;
class PPDXControl;
class PPDXControls;
class PPDXGroup;
class PPDXGroups;
class PPDXOptionModel;
class PPDXProperties;
class PPDXRollDown;
class PPDXScrollPane;
class PPDXShortcuts;

// What a parse keeps beside the visible, parented elements.
enum _PARSE_OPTIONS_ : uint8_t {
  kParseOrphans = 0x1,  // controls and groups without a parent
  kParseHidden = 0x2,   // pages, group names and parents not marked "True"
};

class VEKPPD : public PPDX {
 public:
  // Checks the PPD's *PCFileName against names (when given) and, when it
  // passes, builds and parses the model.
  VEKPPD(CFURLRef url, const _PARSE_OPTIONS_& options, CFArrayRef names);
  // Restores a model saved by Save. The caller accepts the result only when
  // IsValidPrinterName() and IsValidPPD() are both true.
  VEKPPD(Settings& settings, CFURLRef url, CFArrayRef names);
  // Builds and parses the model of the given file, whose name is not
  // checked (PPDX(std::unique_ptr<PPDFile>)).
  VEKPPD(std::unique_ptr<PPDFile> file, const _PARSE_OPTIONS_& options);
  ~VEKPPD() override;

  void Parse() override;
  // The maker's version keywords and the InstallableOptions group, then the
  // standard header keywords.
  PPDXErrorObj* ParsePSKeywords(PPDStream& line, const char* keyword) override;

  // A pop-up fed by the print server, placed in the group of groupKeyword
  // when the PPD has one. Takes the items (_PopupItem*) and the default
  // keyword. Returns the control (owned by the document), or null when it
  // cannot be made (the items and the default keyword then stay the
  // caller's).
  virtual PPDXControl* PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                          const char* userName, PointerList& items,
                                          CString* defaultKeyword);
  // Rebuilds the server-fed pop-up of that keyword with new items; false
  // (nothing taken) when the keyword names no pop-up.
  virtual bool PPDReconcilePopupMenu(const char* keyword, const char* userName, PointerList& items,
                                     CString* defaultKeyword);

  // The display filter, one per bundle.
  static _DISPLAY_OPTIONS_ Options() { return DisplayOptions::Get(); }
  static void Options(_DISPLAY_OPTIONS_ options) { DisplayOptions::Set(options); }
  // The job-note flag level: every flag word is accepted.
  static constexpr int8_t sExtensionsSupport = -1;

  // The header test on the first token of the file; null when the file is a
  // PPD of version 4.3 (and the header flag is then set), else a fatal
  // PPDErr_NotPPDFile.
  PPDXErrorObj* TestPPDFile(PPDStream& stream, const char* firstToken);

  // The collections, owned by the document's option model; null when not
  // built.
  PPDXProperties* GetProperties() const;
  PPDXGroups* GetGroups() const;
  PPDXControls* GetControls() const;
  PPDXShortcuts* GetShortcuts() const;
  bool ParseOrphans() const { return mOptions & kParseOrphans; }
  bool ParseHidden() const { return mOptions & kParseHidden; }
  const char* QWFileVersion() const { return mQWFileVersion ? (const char*)*mQWFileVersion : nullptr; }
  const char* QWVersion() const { return mQWVersion ? (const char*)*mQWVersion : nullptr; }
  // The constraint and requirement lines and the keyword index; null for a
  // restored document.
  ConstraintForest* Constraints() const { return mConstraints.get(); }
  ConstraintForest* Requirements() const { return mRequirements.get(); }
  KeywordTo_PPDControl* KeywordMap() const { return mKeywordMap.get(); }

  // Places a new control: in its roll-down (or, without group inside the
  // InstallableOptions group, in that roll-down) and always in the
  // document's controls. A control whose group is no roll-down is recorded
  // as PPDErr_InvalidParent when reportInvalidParent is set. Takes the
  // control; nothing for null.
  void SetupControl(PPDXGroup* group, PPDXControl* control, bool reportInvalidParent);

  // Writes the header, the versions and the model; false when a record
  // could not be written (the record may then be partial).
  bool Save(Settings& settings);

 private:
  using Handler = PPDXErrorObj* (VEKPPD::*)(PPDStream& line);
  // A group name the PPD declares; it becomes a group when a parent line, a
  // group line or the orphan collection asks for it.
  // Its keyword and then its translation stand in mGroupNameTexts, each
  // followed by a NUL.
  struct GroupName {
    uint32_t keyword;       // offset of the keyword
    uint32_t keywordLength;
    uint32_t hash;          // of the keyword
    bool visible;
    bool made;              // a group of this keyword was made from it
    uint32_t Translation() const { return keyword + keywordLength + 1; }
  };

  void Initialize();
  void Build();
  // Makes model the document's option model (null: none).
  void TakeModel(PPDXOptionModel* model);
  // Rebuilds the model saved by Save; the model links every element to its
  // saved parent.
  void BuildFromSettings(Settings& settings);
  void ParseLines();
  PPDXErrorObj* Dispatch(PPDStream& line, const char* keyword);
  // The next whole line of the parse stream into buffer (kTokenSize bytes);
  // a line longer than 255 characters or holding a NUL byte is recorded and
  // skipped. False at the end of the data. length, when given, receives the
  // line's length.
  bool ReadLine(char* buffer, int* length = nullptr);

  // The next whole line of the parse stream, without consuming it; false
  // when it is not a whole line in the bytes in hand.
  bool PeekLine(char* buffer) const;
  // Converts a translation text (kTokenSize bytes) in place.
  void Convert(char* text);
  // A control, group or page of that keyword, exactly.
  PPDXControl* FindControl(const char* keyword) const;
  PPDXGroup* FindGroup(const char* keyword) const;
  PPDXGroup* FindGroup(const ppdtext::Key& keyword) const;
  bool PageExists(const ppdtext::Key& keyword) const;
  // False when no group of keyword can exist yet.
  bool MayBeGroup(const ppdtext::Key& keyword) const;

  // Structure keywords.
  PPDXErrorObj* ParsePropertyPage(PPDStream& line);
  PPDXErrorObj* ParseGroupName(PPDStream& line);
  PPDXErrorObj* ParseParent(PPDStream& line);
  PPDXErrorObj* ParseInstallableGroup(PPDStream& line, bool open);
  void AddGroupNameToList(const char* keyword, const char* translation, bool visible);
  // The same for a keyword no group has.
  void AddNewGroupName(const ppdtext::Key& keyword, const char* translation, bool visible);
  GroupName* FindGroupName(const char* keyword);
  const char* GroupNameText(uint32_t offset) const { return mGroupNameTexts.data() + offset; }
  std::string_view GroupNameKeyword(const GroupName& name) const {
    return std::string_view(GroupNameText(name.keyword), name.keywordLength);
  }
  PPDXGroup* FindAndCreateParent(const char* name);
  void CollectOrphanGroups();

  // Control keywords.
  PPDXErrorObj* ParseControl(PPDStream& line);
  PPDXErrorObj* ParseGroup(PPDStream& line, const char* controlKeyword, PointerList& flags);
  PPDXErrorObj* ParseOpenUI(PPDStream& line, const char* controlKeyword, PointerList& flags,
                            PPDXGroup* group);
  PPDXErrorObj* ParseBooleanControl(const char* keyword, const char* translation,
                                    PointerList& flags, PPDXGroup* group);
  PPDXErrorObj* ParsePopupControl(const char* keyword, const char* translation,
                                  PointerList& flags, PPDXGroup* group, const bool& multiple);
  PPDXErrorObj* ParseJobNote(PPDStream& line, const char* controlKeyword, PointerList& flags,
                             PPDXGroup* group);
  PPDXErrorObj* ParseJobNote(PPDStream& line);
  PPDXErrorObj* ParseJobNote(PPDStream& line, const char* controlKeyword, PointerList& flags,
                             PPDXGroup* group, bool groupForm);
  PPDXErrorObj* ParseRange(PPDStream& line, const char* controlKeyword, PointerList& flags,
                           PPDXGroup* group);
  PPDXErrorObj* ParseSpecialOption(PPDStream& line);
  PPDXErrorObj* ParseShortcut(PPDStream& line);
  void ResolveShortcuts();
  PPDXErrorObj* ParseUIConstraint(PPDStream& line, bool requirement);
  PPDXErrorObj* ParseConstraintLine(PPDStream& line) { return ParseUIConstraint(line, false); }
  PPDXErrorObj* ParseRequirementLine(PPDStream& line) { return ParseUIConstraint(line, true); }
  // Reads the lines of an OpenUI block up to its closing line, handing every
  // colon-delimited token but the closing keyword to examine(token, line);
  // false when the data ends first.
  template <typename Examine>
  bool ReadBlock(Examine examine);
  // The job note's default or PostScript line, when the next line is one.
  void ReadJobNoteExtra(const char* keyword, CString*& defaultNotes, unsigned char*& ps,
                        int32_t& psLength);
  // Enters a control made by the parse in the keyword map.
  void MapKeyword(const char* keyword, PPDXControl* control);

  _PARSE_OPTIONS_ mOptions = _PARSE_OPTIONS_(0);
  std::unique_ptr<PPDXOptionModel> mModel;
  // Shorthands into mModel for the parse; null when it is not built.
  PPDXProperties* mProperties = nullptr;
  PPDXGroups* mGroups = nullptr;
  PPDXControls* mControls = nullptr;
  bool mInstallableOptions = false;
  PPDXRollDown* mInstallableRollDown = nullptr;  // also in mGroups
  // The group a parent line last named: most name the same one. Groups are
  // only ever added, so the first group of a keyword stays the first.
  PPDXGroup* mLastParent = nullptr;
  PPDXScrollPane* mLastParentPane = nullptr;  // mLastParent when it is one
  std::unique_ptr<CString> mQWFileVersion;
  std::unique_ptr<CString> mQWVersion;
  // Collected during a parse, empty after it.
  std::vector<std::unique_ptr<CString>> mShortcutNames;
  std::vector<GroupName> mGroupNames;
  std::vector<char> mGroupNameTexts;
  // mGroupNames by keyword, whose keywords it keeps distinct; incomplete
  // (and not used) once memory ran out while adding to it.
  ppdtext::TextTable mGroupNameIndex;
  bool mGroupNameIndexComplete = true;
  std::unique_ptr<KeywordTo_PPDControl> mKeywordMap;
  std::unique_ptr<ConstraintStrings> mConstraintStrings;
  std::unique_ptr<ConstraintForest> mConstraints;
  std::unique_ptr<ConstraintForest> mRequirements;
};
