// Parse errors of a PPD: PPDXErrorObj (one error: a code, its description
// from the string list kPPDErrorStringList, a fatal flag and the name it
// concerns) and PPDXErrors (the document's list). Whether an error stops the
// parse is decided where it is raised, not by its code. Used on the thread
// that parses the document.
#pragma once

#include <memory>

#include "base/CError.h"
#include "base/PointerList.h"

// The codes; each is also the index of its text in kPPDErrorStringList.
enum PPDErrorCode : short {
  PPDErr_OutOfMemory = 1,
  PPDErr_PropPageParsing = 4,
  PPDErr_GroupParsing = 5,
  PPDErr_JobNoteParsing = 6,
  PPDErr_RangeParsing = 7,
  PPDErr_OpenUIParsing = 8,
  PPDErr_BooleanParsing = 9,
  PPDErr_PopupParsing = 11,
  PPDErr_GroupNameParsing = 12,
  PPDErr_ParentParsingNoParent = 14,
  PPDErr_ParentParsing = 15,
  PPDErr_ControlParsing = 16,
  PPDErr_FileError = 18,
  PPDErr_BadShortcut = 19,
  PPDErr_NoParent = 21,
  PPDErr_Duplicate = 23,
  PPDErr_NoPropertyPages = 25,
  PPDErr_NoGroups = 26,
  PPDErr_NoControls = 27,
  PPDErr_NotPPDFile = 28,
  PPDErr_InvalidParent = 29,
  PPDErr_InvalidOpenUIType = 31,
  PPDErr_UnsupportedJobNoteFlag = 32,
  PPDErr_NoDefaultValueFlag = 33,
  PPDErr_NoPostscript = 35,
  PPDErr_BadConstraint = 36,
  // A line that does not end within 255 characters: skipped, never fatal.
  PPDErr_LineTooLong = 37,
  // A line that holds a NUL byte: skipped, never fatal.
  PPDErr_LineHoldsNul = 38,
};

// The resource id of the string list that holds the errors' texts.
constexpr short kPPDErrorStringList = -8900;

class PPDXErrorObj : public CError {
 public:
  // The description is text number code of kPPDErrorStringList in the
  // current resource file, empty when the list or the entry is missing.
  PPDXErrorObj(const short& code, const CString& text, const bool& fatal);
  PPDXErrorObj(const short& code, const bool& fatal);
  ~PPDXErrorObj();

  // The keyword, group or parent name the error concerns; empty when none.
  const CString& Text() const { return mText; }

 private:
  CString mText;
};

// A new error, or null when memory runs out (the parse then goes on without
// the record).
PPDXErrorObj* NewPPDError(short code, const char* text, bool fatal);

// The document's errors in the order they were raised, with one cursor.
// The list owns its errors and deletes them with itself. It keeps the first
// kKeptErrors errors, and every fatal one (a fatal error ends the parse), in
// full; the others are only counted, so that a file of a million faulty
// lines costs memory for its lines, not a record for each fault.
class PPDXErrors {
 public:
  static constexpr int32_t kKeptErrors = 100;

  PPDXErrors();
  ~PPDXErrors();
  PPDXErrors(const PPDXErrors&) = delete;
  PPDXErrors& operator=(const PPDXErrors&) = delete;

  bool Empty() const { return mErrors.Empty(); }
  // The errors kept.
  int32_t Size() const { return mErrors.Size(); }
  // Every error raised, kept or only counted.
  int64_t Count() const { return mCount; }
  // Whether an error of that fatality would be kept.
  bool Keeps(bool fatal) const { return fatal || mErrors.Size() < kKeptErrors; }
  // Appends and takes the error when it is kept; otherwise counts and
  // deletes it. Null is ignored.
  void Add(PPDXErrorObj* error);
  // Counts an error that would not be kept, without making it.
  void CountNotKept() { ++mCount; }
  // Resets the cursor: the first error, or null.
  PPDXErrorObj* First();
  // The next error, or null at the end.
  PPDXErrorObj* Next();
  // True when one of the errors is fatal.
  bool AnyFatal() const;

 private:
  PointerList mErrors;  // owned PPDXErrorObj*, the kept ones
  PointerListItr mCursor;
  int64_t mCount = 0;
};
