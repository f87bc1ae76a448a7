/*
 * Builds a document's option model and reads the PPD into it. Each constructor runs Initialize
 * first, then Build (or BuildFromSettings). Build makes a fresh model, constraint tables and
 * keyword map before Parse checks the header on the first token. ParseLines then takes each whole
 * line from ReadLine and hands it to Dispatch, which sends the maker's keywords to their handlers
 * and every other keyword to ParsePSKeywords. After the lines, Parse resolves shortcuts, collects
 * orphan groups, frees the group-name scratch state and closes the keyword map to insertion.
 * Handlers place what they build through SetupControl and MapKeyword.
 */
#include "ppd/VEKPPD.h"

#include <cstring>
#include <new>
#include <string_view>

#include "ppd/Constraints.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXOptionModel.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/TextConverter.h"

VEKPPD::VEKPPD(CFURLRef url, const _PARSE_OPTIONS_& options, CFArrayRef names)
    : PPDX(url, names) {
  Initialize();
  // Must follow Initialize, which sets mOptions back to zero.
  mOptions = options;
  if (IsValidPrinterName()) Build();
}

VEKPPD::VEKPPD(Settings& settings, CFURLRef url, CFArrayRef names)
    : PPDX(settings, url, names) {
  Initialize();
  if (IsValidPrinterName()) BuildFromSettings(settings);
}

// No name check here: the model is always built.
VEKPPD::VEKPPD(std::unique_ptr<PPDFile> file, const _PARSE_OPTIONS_& options) : PPDX(std::move(file)) {
  Initialize();
  mOptions = options;
  Build();
}

VEKPPD::~VEKPPD() {
  // The constraint tables and the keyword map are released before the model; the map holds
  // pointers to controls that live in the model.
  mConstraints.reset();
  mConstraintStrings.reset();
  mRequirements.reset();
  mKeywordMap.reset();
  mModel.reset();
}

// These return null until TakeModel installs a model, and also when Build's allocation failed.
PPDXProperties* VEKPPD::GetProperties() const { return mModel ? mModel->GetProperties() : nullptr; }
PPDXGroups* VEKPPD::GetGroups() const { return mModel ? mModel->GetGroups() : nullptr; }
PPDXControls* VEKPPD::GetControls() const { return mModel ? mModel->GetControls() : nullptr; }
PPDXShortcuts* VEKPPD::GetShortcuts() const { return mModel ? mModel->GetShortcuts() : nullptr; }

void VEKPPD::TakeModel(PPDXOptionModel* model) {
  // The cached parent and pane point into the model being replaced, so they are dropped before
  // reset deletes it; the shorthands are then taken from the new model, and all of them are null
  // for a null model.
  mLastParent = nullptr;
  mLastParentPane = nullptr;
  mModel.reset(model);
  mProperties = GetProperties();
  mGroups = GetGroups();
  mControls = GetControls();
}

void VEKPPD::Initialize() {
  mOptions = _PARSE_OPTIONS_(0);
  mInstallableOptions = false;
  mInstallableRollDown = nullptr;
  mQWFileVersion.reset();
  mQWVersion.reset();
}

void VEKPPD::Build() {
  // Each nothrow allocation may yield null: Parse reports an invalid model as out of memory, and
  // the other objects are checked where they are used.
  TakeModel(new (std::nothrow) PPDXOptionModel);
  // A fresh table of constraint strings for this build.
  mConstraintStrings.reset();
  mConstraintStrings.reset(new (std::nothrow) ConstraintStrings);
  mKeywordMap.reset(new (std::nothrow) KeywordTo_PPDControl);
  mConstraints.reset(new (std::nothrow) ConstraintForest);
  mRequirements.reset(new (std::nothrow) ConstraintForest);
  // Without a file the model stays empty and no emptiness error is recorded.
  if (!File()) return;
  Parse();
  // Emptiness is reported even after a fatal error.
  if (mProperties && mProperties->Empty()) AddError(NewPPDError(PPDErr_NoPropertyPages, nullptr, false));
  if (mGroups && mGroups->Empty()) AddError(NewPPDError(PPDErr_NoGroups, nullptr, false));
  if (mControls && mControls->Empty()) AddError(NewPPDError(PPDErr_NoControls, nullptr, false));
}

PPDXErrorObj* VEKPPD::TestPPDFile(PPDStream& stream, const char* firstToken) {
  char version[kLineSizeLimit];
  // The version must be exactly "4.3": "4.2" or "4.30" gives the fatal error.
  if (firstToken && std::strcmp(firstToken, "*PPD-Adobe") == 0 &&
      GetQuotedString(stream, version, kLineSizeLimit) > 0 && std::strcmp(version, "4.3") == 0) {
    SetHeaderSeen();
    return nullptr;
  }
  return NewPPDError(PPDErr_NotPPDFile, nullptr, true);
}

void VEKPPD::Parse() {
  if (!mModel || !mModel->Valid()) {
    AddError(NewPPDError(PPDErr_OutOfMemory, nullptr, true));
    return;
  }
  if (File()) {
    PPDFileStream stream(File(), true);
    PPDXErrorObj* error = nullptr;
    if (stream.Bad()) {
      error = NewPPDError(PPDErr_FileError, nullptr, true);
    } else {
      SetParseStream(&stream);
      char token[kTokenSize];
      // A fatal header error skips the lines, but the shortcut and orphan passes below still run.
      if (NextToken(stream, token, kMainKeywordDelimiters, true)) error = TestPPDFile(stream, token);
      if (!error) ParseLines();
      // ResolveShortcuts and CollectOrphanGroups need the collected names, so they run before
      // those are freed; swapping with empty vectors releases their capacity, not just their
      // contents.
      ResolveShortcuts();
      mShortcutNames.clear();
      CollectOrphanGroups();
      std::vector<GroupName>().swap(mGroupNames);
      std::vector<char>().swap(mGroupNameTexts);
      mGroupNameIndex.Clear();
      mGroupNameIndexComplete = true;
      // The stream is local to this block, so its pointer is cleared before the stream is
      // destroyed.
      SetParseStream(nullptr);
    }
    AddError(error);
  }
  // Runs even when the file could not be read.
  if (mKeywordMap) mKeywordMap->EndInsertion();
}

void VEKPPD::ParseLines() {
  // Set once: the tokenizer may read the whole buffer past a line's end.
  char line[kTokenSize] = {};
  int length;
  while (ReadLine(line, &length)) {
    PPDStream lineStream(line, length);
    lineStream.AllowReadingTo(line + kTokenSize);
    char keyword[kTokenSize];
    // A line with no keyword is skipped.
    if (!NextToken(lineStream, keyword, kMainKeywordDelimiters, true)) continue;
    PPDXErrorObj* error = Dispatch(lineStream, keyword);
    if (!error) continue;
    // Read before AddError, so the error object is not used after it has been handed over.
    bool fatal = error->IsFatal();
    AddError(error);
    if (fatal) return;
  }
}

PPDXErrorObj* VEKPPD::Dispatch(PPDStream& line, const char* keyword) {
  // ParseJobNote is overloaded, so the cast picks the one-argument form that matches Handler.
  static const struct {
    std::string_view keyword;
    Handler handler;
  } kHandlers[] = {
      {"*UIConstraints", &VEKPPD::ParseConstraintLine},
      {"*%VEKUIConstraints", &VEKPPD::ParseConstraintLine},
      {"*%VEKPropPage", &VEKPPD::ParsePropertyPage},
      {"*%VEKGroupName", &VEKPPD::ParseGroupName},
      {"*%VEKParent", &VEKPPD::ParseParent},
      {"*%VEKFlags", &VEKPPD::ParseControl},
      {"*%QWShortcut", &VEKPPD::ParseShortcut},
      {"*%VEKSpecialOption", &VEKPPD::ParseSpecialOption},
      {"*%VEKJobNote", static_cast<Handler>(&VEKPPD::ParseJobNote)},
      {"*%VEKUIRequires", &VEKPPD::ParseRequirementLine},
  };
  // Every keyword of the table begins "*%" or "*U".
  if (keyword[0] == '*' && (keyword[1] == '%' || keyword[1] == 'U')) {
    const std::string_view text(keyword);
    for (const auto& entry : kHandlers) {
      if (text == entry.keyword) return (this->*entry.handler)(line);
    }
  }
  // A keyword missing from the table, including one that only shares the prefix, goes to the
  // standard keywords.
  return ParsePSKeywords(line, keyword);
}

namespace {

enum class LineStatus { kLine, kTooLong, kHoldsNul, kEnd };

// The next line of s into buffer (kTokenSize bytes). A line of more than 255
// characters is consumed whole and reported as kTooLong, its first 255
// characters in buffer; a line holding a NUL byte is consumed and reported
// as kHoldsNul. The last line of the data counts even without a line break.
LineStatus ReadWholeLine(PPDStream& s, char* buffer, int& length) {
  bool ended = s.GetLine(buffer, length);
  auto whole = [&] {
    return std::memchr(buffer, '\0', size_t(length)) ? LineStatus::kHoldsNul : LineStatus::kLine;
  };
  // Data that ends without a break still yields its last line when that line is not empty; an
  // empty final read means the end.
  if (ended) return whole();
  if (s.EndOfFile()) return length > 0 ? whole() : LineStatus::kEnd;
  // On a stream error the partial line is dropped.
  if (s.Bad()) return LineStatus::kEnd;
  // 255 characters without a line break: a line of exactly that length when
  // the break follows now.
  char rest[kTokenSize];
  int next = s.PeekChar();
  // Example: a 255-character line followed by '\n' fills buffer with no break seen; the peek finds
  // the break, and GetLine(rest) consumes it, so the line counts as whole.
  if (next == '\n' || next == '\r') {
    s.GetLine(rest);
    return whole();
  }
  // Each call consumes one chunk of the overlong line; the loop stops at its break, the end of the
  // data or an error.
  while (!s.GetLine(rest) && !s.EndOfFile() && !s.Bad()) {
  }
  return LineStatus::kTooLong;
}

}  // namespace

bool VEKPPD::ReadLine(char* buffer, int* length) {
  PPDStream* stream = ParseStream();
  if (!stream) return false;
  for (;;) {
    int read;
    LineStatus status = ReadWholeLine(*stream, buffer, read);
    // Also set for skipped lines; the next pass overwrites it.
    if (length) *length = read;
    switch (status) {
      case LineStatus::kLine:
        return true;
      case LineStatus::kEnd:
        return false;
      case LineStatus::kTooLong:
      case LineStatus::kHoldsNul:
        // Reported with the first 255 characters, then reading continues, so callers only ever get
        // whole, valid lines.
        ReportSkippedLine(buffer, status == LineStatus::kTooLong ? PPDErr_LineTooLong : PPDErr_LineHoldsNul);
        break;
    }
  }
}

bool VEKPPD::PeekLine(char* buffer) const {
  if (!ParseStream()) return false;
  // The file stream keeps the next whole line in hand, so a copy of its
  // cursor reads it wherever the chunk boundary falls.
  PPDStream copy(*ParseStream());
  int length;
  // A line that would be skipped, or the end of the data, gives false, though buffer may already
  // have been written.
  return ReadWholeLine(copy, buffer, length) == LineStatus::kLine;
}

void VEKPPD::Convert(char* text) {
  // Empty text and a document without a converter are left as they are.
  if (Converter() && text && text[0]) Converter()->Convert(text, kTokenSize);
}

PPDXControl* VEKPPD::FindControl(const char* keyword) const {
  if (!mControls) return nullptr;
  // Every control counts, hidden and orphaned ones too.
  ScopedDisplayOptions all(kDisplayAll);
  CNTL_TYPE type;
  // The control type found is not used.
  return mControls->Find(keyword, type, true);
}

PPDXGroup* VEKPPD::FindGroup(const char* keyword) const {
  return mGroups ? mGroups->Find(keyword, true) : nullptr;
}

PPDXGroup* VEKPPD::FindGroup(const ppdtext::Key& keyword) const {
  // The key's hash is worked out once and reused by the groups' lookup.
  return mGroups ? mGroups->Find(keyword) : nullptr;
}

bool VEKPPD::PageExists(const ppdtext::Key& keyword) const {
  return mProperties && mProperties->Find(keyword) != nullptr;
}

void VEKPPD::SetupControl(PPDXGroup* group, PPDXControl* control, bool reportInvalidParent) {
  if (!control) return;
  // Without a group, a control declared while the InstallableOptions group is open goes into its
  // roll-down.
  if (!group && mInstallableOptions) group = mInstallableRollDown;
  if (group || ParseOrphans()) {
    auto* rollDown = dynamic_cast<PPDXRollDown*>(group);
    // A group that is not a roll-down, or a roll-down without a control list, leaves the control
    // unparented; with a null group and no orphans kept, this step is skipped and no error is
    // recorded.
    if (rollDown && rollDown->Controls()) {
      control->SetParent(rollDown);
      rollDown->Controls()->Add(control);
    } else if (reportInvalidParent) {
      AddError(NewPPDError(PPDErr_InvalidParent, control->Keyword(), false));
    }
  }
  // Without a control collection the control is deleted, since this function takes it.
  if (mControls) mControls->Add(control);
  else delete control;
}

void VEKPPD::MapKeyword(const char* keyword, PPDXControl* control) {
  // Skipped when the map could not be allocated.
  if (mKeywordMap) mKeywordMap->insert(keyword, control);
}
