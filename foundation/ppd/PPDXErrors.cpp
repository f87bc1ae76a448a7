/*
 * Makes parse-error records and keeps the document's list of them. Each PPDXErrorObj looks up its
 * code in the resource string list for its description. PPDXErrors appends the errors it keeps and
 * only counts the rest. It walks the kept ones with one cursor that First resets and Next
 * advances.
 */
#include "ppd/PPDXErrors.h"

#include <cstring>
#include <new>

#include "platform/resources.h"

namespace {

// Text number code of the error string list, from the current resource file.
CString ErrorText(short code) {
  // GetIndString gives a Pascal string with its length in byte 0. The buffer c is as large, so 255
  // characters and the NUL fit, and a missing entry gives an empty text.
  Str255 text;
  GetIndString(text, kPPDErrorStringList, code);
  char c[sizeof text];
  std::memcpy(c, text + 1, text[0]);
  c[text[0]] = '\0';
  return CString(c);
}

}  // namespace

PPDXErrorObj::PPDXErrorObj(const short& code, const CString& text, const bool& fatal)
    : CError(code, ErrorText(code), fatal), mText(text) {}

PPDXErrorObj::PPDXErrorObj(const short& code, const bool& fatal)
    : CError(code, ErrorText(code), fatal) {}

PPDXErrorObj::~PPDXErrorObj() = default;

PPDXErrorObj* NewPPDError(short code, const char* text, bool fatal) {
  return new (std::nothrow) PPDXErrorObj(code, CString(text), fatal);
}

PPDXErrors::PPDXErrors() = default;

PPDXErrors::~PPDXErrors() {
  for (PointerListItr i = mErrors.Begin(); i != mErrors.End(); ++i)
    delete static_cast<PPDXErrorObj*>(*i);
}

void PPDXErrors::Add(PPDXErrorObj* error) {
  if (!error) return;
  // Counted before the keep check, so Count includes dropped errors. When PushBack fails the error
  // is deleted as well, so it is counted but not kept.
  ++mCount;
  if (!Keeps(error->IsFatal()) || mErrors.PushBack(error).Node() == nullptr) delete error;
}

PPDXErrorObj* PPDXErrors::First() {
  mCursor = mErrors.Begin();
  return mCursor == mErrors.End() ? nullptr : static_cast<PPDXErrorObj*>(*mCursor);
}

PPDXErrorObj* PPDXErrors::Next() {
  // Next before any First finds a null node and returns null, not a dereference.
  if (mCursor.Node() == nullptr || mCursor == mErrors.End()) return nullptr;
  ++mCursor;
  return mCursor == mErrors.End() ? nullptr : static_cast<PPDXErrorObj*>(*mCursor);
}

bool PPDXErrors::AnyFatal() const {
  for (ConstPointerListItr i = mErrors.Begin(); i != mErrors.End(); ++i)
    if (static_cast<const PPDXErrorObj*>(*i)->IsFatal()) return true;
  return false;
}
