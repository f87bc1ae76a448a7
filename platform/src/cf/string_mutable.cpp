// Changing mutable strings. Edits outside the string do nothing.
#include <cstring>

#include "cf/encoding.h"
#include "cf/string_object.h"

using cf::as;

namespace {

// Constant strings are shared by the whole process and never change.
CFStringObject* editable(CFMutableStringRef ref) {
  auto* string = as<CFStringObject>(ref);
  // Null, a non-string or an immortal string gives null, which turns every editing function below
  // into a no-op.
  return string && !string->immortal() ? string : nullptr;
}

bool validRange(const CFStringObject* string, CFRange range) {
  // Takes the object pointer so a null from editable fails here too; the range may end exactly at
  // the string's length.
  return string && range.location >= 0 && range.length >= 0 &&
         size_t(range.location) + size_t(range.length) <= string->chars.size();
}

}  // namespace

extern "C" {

// The capacity argument is not used; the string starts empty.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) {
  return cf::str::fromUnits(std::u16string());
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString) {
  // A null or non-string source gives an empty mutable string.
  return cf::str::fromUnits(cf::str::chars(theString));
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  auto* string = editable(theString);
  // Copy first: appending a string to itself is allowed.
  if (string) string->chars += std::u16string(cf::str::chars(appendedString));
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) {
  auto* string = editable(theString);
  if (!string || !cStr) return;
  // Decoded text is appended straight onto the string's own units.
  cf::text::decode(reinterpret_cast<const uint8_t*>(cStr), std::strlen(cStr), encoding, false,
                   string->chars);
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) {
  auto* string = editable(theString);
  if (!string || !chars || numChars <= 0) return;
  string->chars.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement) {
  auto* string = editable(theString);
  if (!validRange(string, range)) return;
  // Copied before the replace so replacement may be the string itself.
  std::u16string copy = cf::str::chars(replacement);
  string->chars.replace(size_t(range.location), size_t(range.length), copy);
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) {
  // Inserting is a zero-length replace, so idx may run from 0 to the length; at the length it
  // appends.
  CFStringReplace(str, CFRangeMake(idx, 0), insertedStr);
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) {
  auto* string = editable(theString);
  if (validRange(string, range)) string->chars.erase(size_t(range.location), size_t(range.length));
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) {
  auto* string = editable(theString);
  // A null or non-string replacement empties the string.
  if (string) string->chars = std::u16string(cf::str::chars(replacement));
}

}  // extern "C"
