// CString: an owned, NUL-terminated character string. Used by one thread at a
// time. Allocation failures leave the string empty; nothing throws. A short
// text is held inside the string object, so its address changes when the
// string is copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/corefoundation.h"

class CString {
 public:
  // No buffer, length 0.
  CString();
  // A copy of text; null gives an empty string without buffer.
  CString(const char* text);
  CString(const CString& other);
  // Takes the other's text and length field; the other is left without
  // buffer.
  CString(CString&& other) noexcept;
  // The text in the application's text encoding. The length field is the
  // platform string's length in characters, not in bytes. Null, or a text
  // that cannot be converted, gives an empty string without buffer.
  CString(CFStringRef text);
  virtual ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* text);

  // Replaces the text by a copy of text (nothing when text is the string's
  // own buffer; text may point inside it); null leaves the string empty
  // without buffer.
  void SetBuffer(const char* text);
  // Replaces the text by a copy of the length bytes at text, terminated (the
  // text then ends at the first NUL byte among them, if any).
  void SetBuffer(const char* text, size_t length);
  // Releases the buffer: no buffer, length 0.
  void ClearBuffer();
  // The length field.
  uint32_t Size() const { return mLength; }

  // Appends text in place and returns this string, not a new one. Null counts
  // as "". When both texts are empty, or memory runs out, nothing changes.
  CString& operator+(const char* text);

  // Byte-wise equality; a missing text counts as "".
  bool operator==(const CString& other) const;
  bool operator==(const char* text) const;

  // The text; null for an empty string without buffer.
  operator char const*() const { return mText; }
  // True without buffer or with an empty text.
  bool Empty() const { return !mText || !mText[0]; }

 private:
  // Texts this long (and their NUL) live inside the string: most keywords
  // and names, of which a model holds thousands.
  static constexpr size_t kInline = 20;

  // Makes the text a's na bytes followed by b's nb bytes (either may lie in
  // the current text); false, with nothing changed, when memory runs out.
  bool Install(const char* a, size_t na, const char* b, size_t nb);
  void Take(CString& other);

  char* mText;  // mInline, a heap block, or null
  uint32_t mLength;
  char mInline[kInline];
};
