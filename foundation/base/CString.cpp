#include "base/CString.h"

#include <cstring>
#include <new>

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

CString::CString() : mText(nullptr), mLength(0) {}

CString::CString(const char* text) : CString() { SetBuffer(text); }

CString::CString(const CString& other) : CString() { SetBuffer(other.mText); }

CString::CString(CFStringRef text) : CString() {
  if (!text) return;
  CFIndex characters = CFStringGetLength(text);
  CFStringEncoding encoding = GetApplicationTextEncoding();
  // Sized for the worst case of the encoding: a UTF-8 character may take
  // three bytes per UTF-16 unit.
  CFIndex size = CFStringGetMaximumSizeForEncoding(characters, encoding);
  if (size < 0) return;
  mText = size_t(size) + 1 <= kInline ? mInline : new (std::nothrow) char[size_t(size) + 1];
  if (!mText) return;
  if (!CFStringGetCString(text, mText, size + 1, encoding)) {
    ClearBuffer();
    return;
  }
  mLength = uint32_t(characters);
}

CString::CString(CString&& other) noexcept : CString() { Take(other); }

CString::~CString() { ClearBuffer(); }

void CString::Take(CString& other) {
  if (other.mText == other.mInline) {
    std::memcpy(mInline, other.mInline, kInline);
    mText = mInline;
  } else {
    mText = other.mText;
  }
  mLength = other.mLength;
  other.mText = nullptr;
  other.mLength = 0;
}

CString& CString::operator=(CString&& other) noexcept {
  if (&other != this) {
    ClearBuffer();
    Take(other);
  }
  return *this;
}

CString& CString::operator=(const CString& other) {
  SetBuffer(other.mText);
  return *this;
}

CString& CString::operator=(const char* text) {
  SetBuffer(text);
  return *this;
}

bool CString::Install(const char* a, size_t na, const char* b, size_t nb) {
  const size_t length = na + nb;
  if (length + 1 <= kInline) {
    // Moved, not copied: a or b may lie in the inline block. The heap block
    // they may lie in goes only after.
    char* heap = mText != mInline ? mText : nullptr;
    if (na) std::memmove(mInline, a, na);
    if (nb) std::memmove(mInline + na, b, nb);
    mInline[length] = '\0';
    delete[] heap;
    mText = mInline;
  } else {
    char* text = new (std::nothrow) char[length + 1];
    if (!text) return false;
    if (na) std::memcpy(text, a, na);
    if (nb) std::memcpy(text + na, b, nb);
    text[length] = '\0';
    ClearBuffer();
    mText = text;
  }
  mLength = uint32_t(length);
  return true;
}

void CString::SetBuffer(const char* text) {
  if (text && text == mText) return;
  if (!text) {
    ClearBuffer();
    return;
  }
  if (!Install(text, std::strlen(text), nullptr, 0)) ClearBuffer();
}

void CString::SetBuffer(const char* text, size_t length) {
  // Most texts are short: scanned here rather than through a call.
  size_t n = 0;
  if (text && length <= kInline) {
    while (n < length && text[n]) ++n;
  } else if (text) {
    n = strnlen(text, length);
  }
  if (!Install(text, n, nullptr, 0)) ClearBuffer();
}

void CString::ClearBuffer() {
  if (mText != mInline) delete[] mText;
  mText = nullptr;
  mLength = 0;
}

CString& CString::operator+(const char* text) {
  text = orEmpty(text);
  // The byte length of the current text: the length field counts characters
  // for a string made from a platform string.
  size_t oldLength = mText ? std::strlen(mText) : 0;
  size_t addLength = std::strlen(text);
  if (oldLength == 0 && addLength == 0) return *this;
  Install(mText, oldLength, text, addLength);  // text may be our own buffer
  return *this;
}

bool CString::operator==(const CString& other) const { return *this == other.mText; }

bool CString::operator==(const char* text) const {
  return std::strcmp(orEmpty(mText), orEmpty(text)) == 0;
}
