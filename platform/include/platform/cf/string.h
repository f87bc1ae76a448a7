// CFString and CFMutableString. Text is held as UTF-16; lengths and indexes
// count UTF-16 units.
#pragma once

#include "platform/cf/base.h"

extern "C" {

typedef UInt32 CFStringEncoding;

// Encodings the stand-in converts (through iconv). The system and the
// application encoding are both UTF-8.
enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingMacJapanese = 1,
  kCFStringEncodingMacCentralEurRoman = 29,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingISOLatin2 = 0x0202,
  kCFStringEncodingISOLatin5 = 0x0209,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingShiftJIS = 0x0A01,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
};
#define kCFStringEncodingInvalidId (0xffffffffU)

typedef CFOptionFlags CFStringCompareFlags;
enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
};

CFTypeID CFStringGetTypeID(void);

// A constant string: one object per distinct text for the life of the
// process; retain and release do nothing to it. The text is UTF-8.
CFStringRef CFStringMakeConstantString(const char* cStr);
#define CFSTR(cStr) CFStringMakeConstantString("" cStr "")

// Creation. Null when the bytes are not valid in the encoding or the encoding
// is unknown. C and Pascal strings stop at their terminator / length byte.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                           CFStringEncoding encoding);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
// Null when the range lies outside the string.
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);

// Access. Indexes outside the string give 0 / nothing.
CFIndex CFStringGetLength(CFStringRef theString);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);

// Writes the text and a NUL into buffer. False (buffer holding an empty text
// when bufferSize > 0) when text + NUL does not fit in bufferSize bytes or a
// character cannot be represented in the encoding. Never writes past
// bufferSize bytes.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// Length byte + text; false when longer than 255 bytes, than bufferSize - 1,
// or not representable.
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);
// Converts the range into at most maxBufLen bytes (buffer may be null to
// measure). Characters that cannot be represented become lossByte, or stop the
// conversion when lossByte is 0. Returns the number of characters converted;
// usedBufLen receives the bytes written (or needed).
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen);
// Fast paths; the stand-in keeps no such forms and always returns null.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding encoding);
const UniChar* CFStringGetCharactersPtr(CFStringRef theString);

// Compares by UTF-16 units; kCFCompareCaseInsensitive folds case first.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions);
CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions);
// The first (or, with kCFCompareBackwards, last) occurrence; {kCFNotFound, 0}
// when there is none. kCFCompareAnchored only matches at the start (end).
CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                     CFStringCompareFlags compareOptions);
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
// The decimal integer at the start of the string (after blanks); 0 if none.
SInt32 CFStringGetIntValue(CFStringRef str);

// Mutable strings. maxLength is accepted and not enforced.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef theString);
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
// Appends nothing when the bytes are not valid in the encoding.
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars);
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);

// Encodings.
CFStringEncoding CFStringGetSystemEncoding(void);
// The text encoding of the running application (Text Encoding Manager).
CFStringEncoding GetApplicationTextEncoding(void);
// Bytes needed at most for length UTF-16 units in the encoding (no NUL).
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// The Mac script encoding closest to the given one: Mac and Unicode encodings
// map to themselves, Latin 1 and Windows Latin 1 to Mac OS Roman, Latin 2 to
// Mac Central European, Shift-JIS to Mac Japanese; kCFStringEncodingInvalidId
// otherwise.
CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

}  // extern "C"
