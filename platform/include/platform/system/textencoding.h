// Script Manager encoding queries and the Text Encoding Converter, over iconv.
//
// The system script's encoding is UTF-8. Text encodings have the values of
// the Core Foundation string encodings; converters exist between any two of
// the byte encodings that Core Foundation strings know (those listed below
// among them).
#pragma once

#include "platform/types.h"

extern "C" {

typedef UInt32 TextEncoding;
typedef UInt32 TextEncodingBase;
typedef UInt32 TextEncodingVariant;
typedef UInt32 TextEncodingFormat;
typedef UInt8* TextPtr;
typedef const UInt8* ConstTextPtr;
typedef struct OpaqueTECObjectRef* TECObjectRef;

enum : UInt32 {
  kTextEncodingMacRoman = 0,
  kTextEncodingUnicodeDefault = 0x100,
  kTextEncodingISOLatin1 = 0x201,
  kTextEncodingISOLatin2 = 0x202,
  kTextEncodingISOLatin5 = 0x209,
  kTextEncodingWindowsLatin1 = 0x500,
  kTextEncodingShiftJIS = 0xA01,
  kTextEncodingDefaultVariant = 0,
  kTextEncodingDefaultFormat = 0,
  kUnicodeUTF8Format = 2,
};
// kTextEncodingUnicodeDefault in UTF-8 form.
constexpr TextEncoding kTextEncodingUTF8 = 0x08000100;

enum { smCurrentScript = -2, smSystemScript = -1, smRoman = 0 };
enum { kTextLanguageDontCare = -128, kTextRegionDontCare = -128 };

enum {
  kTextUnsupportedEncodingErr = -8738,
  // Input that is not valid in the source encoding or has no mapping in the
  // destination.
  kTextMalformedInputErr = -8739,
  kTECBufferBelowMinimumSizeErr = -8750,
  // The input ends inside a multi-byte character.
  kTECPartialCharErr = -8753,
  kTECOutputBufferFullStatus = -8785,
};

// Output buffers smaller than this convert nothing.
enum { kTECMinimumOutputBufferSize = 4 };

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat);

// The encoding of a script: smSystemScript and smCurrentScript give UTF-8,
// smRoman Mac OS Roman. Language, region and font name are not consulted.
OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode iTextLanguageID,
                                         RegionCode iRegionID, ConstStr255Param iTextFontname,
                                         TextEncoding* oEncoding);

// A converter object owned by the caller (TECDisposeConverter);
// kTextUnsupportedEncodingErr for an encoding outside the list.
OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter, TextEncoding inputEncoding,
                            TextEncoding outputEncoding);
OSStatus TECDisposeConverter(TECObjectRef converter);
OSStatus TECClearConverterContextInfo(TECObjectRef converter);

// Converts whole characters from the input while they fit in the output.
// *actualInputLength and *actualOutputLength receive the bytes consumed and
// written. kTECOutputBufferFullStatus when the output filled up before the
// input ended; kTECBufferBelowMinimumSizeErr when the output is below the
// minimum size; kTextMalformedInputErr at a byte sequence that cannot be
// converted (the lengths count the bytes before it); kTECPartialCharErr when
// the input ends inside a character (the lengths count the bytes before it).
OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr inputBuffer,
                        ByteCount inputBufferLength, ByteCount* actualInputLength,
                        TextPtr outputBuffer, ByteCount outputBufferLength,
                        ByteCount* actualOutputLength);
// Writes what the converter still holds and resets its state.
OSStatus TECFlushText(TECObjectRef converter, TextPtr outputBuffer, ByteCount outputBufferLength,
                      ByteCount* actualOutputLength);

}  // extern "C"
