#include "base/CString.h"

#include <cstring>
#include <new>

namespace {

// Every text buffer comes from here and goes back through freeText.
char* allocText(size_t size) { return new (std::nothrow) char[size]; }
void freeText(char* text) { delete[] text; }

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
  mText = allocText(size_t(size) + 1);
  if (!mText) return;
  if (!CFStringGetCString(text, mText, size + 1, encoding)) {
    ClearBuffer();
    return;
  }
  mLength = uint32_t(characters);
}

CString::~CString() { ClearBuffer(); }

CString& CString::operator=(const CString& other) {
  SetBuffer(other.mText);
  return *this;
}

CString& CString::operator=(const char* text) {
  SetBuffer(text);
  return *this;
}

void CString::SetBuffer(const char* text) {
  if (text && text == mText) return;
  // Copy before releasing: text may point into the old buffer.
  char* copy = nullptr;
  size_t length = 0;
  if (text) {
    length = std::strlen(text);
    copy = allocText(length + 1);
    if (copy) std::memcpy(copy, text, length + 1);
  }
  ClearBuffer();
  if (!copy) return;
  mText = copy;
  mLength = uint32_t(length);
}

void CString::SetBuffer(const char* text, size_t length) {
  // Copy before releasing: text may point into the old buffer.
  char* copy = allocText(length + 1);
  if (copy) {
    if (length > 0) std::memcpy(copy, text, length);
    copy[length] = '\0';
  }
  ClearBuffer();
  if (!copy) return;
  mText = copy;
  mLength = uint32_t(std::strlen(copy));
}

void CString::ClearBuffer() {
  freeText(mText);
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
  char* joined = allocText(oldLength + addLength + 1);
  if (!joined) return *this;
  if (oldLength) std::memcpy(joined, mText, oldLength);
  std::memcpy(joined + oldLength, text, addLength + 1);  // text may be our own buffer
  freeText(mText);
  mText = joined;
  mLength = uint32_t(oldLength + addLength);
  return *this;
}

bool CString::operator==(const CString& other) const { return *this == other.mText; }

bool CString::operator==(const char* text) const {
  return std::strcmp(orEmpty(mText), orEmpty(text)) == 0;
}
