/*
 * Converts PPD texts in place through the platform converter and cuts texts at character
 * boundaries. Convert returns plain ASCII untouched when both encodings hold ASCII as itself,
 * otherwise picks the source the text needs (rebuilding the converter when it changes), decodes
 * hexadecimal runs into a work handle and lets ConvertText fill a growing output handle, with
 * Replace putting "?" in replacing converters. The result is copied back, cut by WholeCharacters
 * to the caller's capacity.
 */
#include "ppd/TextConverter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/corefoundation.h"
#include "platform/system/memory.h"
#include "ppd/HexRuns.h"

namespace {

// ConvertText grows a smaller output handle to this size; its size then becomes the step each
// growth adds.
constexpr ByteCount kMinimumOutput = 32;

struct HandleDeleter {
  void operator()(Ptr* h) const { DisposeHandle(h); }
};
using HandleOwner = std::unique_ptr<Ptr, HandleDeleter>;

// Both mean the output ran out of room: ConvertText grows the handle by one step and repeats the
// call.
bool IsGrowthStatus(OSStatus status) {
  return status == kTECOutputBufferFullStatus || status == kTECBufferBelowMinimumSizeErr;
}

bool HasHighByte(const char* text, size_t length) {
  return std::any_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The length of the strict UTF-8 character at p (no overlong forms, no
// surrogates, nothing above U+10FFFF), of at most length bytes; 0 when none
// begins there.
size_t UTF8CharacterLength(const unsigned char* p, size_t length) {
  if (length == 0) return 0;
  const unsigned char c = *p;
  size_t n;
  // n counts continuation bytes; low and high bound only the second byte, where overlong forms
  // (after E0, F0), surrogates (after ED) and code points above U+10FFFF (after F4) show. Leads
  // 0x80 to 0xC1 and from 0xF5 begin nothing.
  unsigned char low = 0x80, high = 0xBF;
  if (c < 0x80) {
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // For E2 82 AC: n is 2, 0x82 lies in 80..BF and AC is a continuation byte, so 3.
  if (length <= n || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i <= n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return n + 1;
}

bool IsValidUTF8(const char* text, size_t length) {
  auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    const size_t n = UTF8CharacterLength(p, size_t(end - p));
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// Statuses for input the converter cannot take: not valid in the source, no
// mapping in the destination, or a character cut off at the end.
bool IsUnconvertible(OSStatus status) {
  return status == kTextMalformedInputErr || status == kTECPartialCharErr;
}

// Encodings whose characters 0x01 to 0x7F are ASCII, each a byte of its own.
bool AsciiIsItself(TextEncoding encoding) {
  switch (encoding) {
    case kTextEncodingMacRoman:
    case kTextEncodingISOLatin1:
    case kTextEncodingISOLatin2:
    case kTextEncodingISOLatin5:
    case kTextEncodingWindowsLatin1:
    case kTextEncodingUTF8:
      return true;
    default:
      return false;
  }
}

constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Nonzero when one of the word's bytes is 0.
inline uint64_t HasZeroByte(uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }

// Text of ASCII characters only, without a hexadecimal run.
bool IsPlainAscii(const char* text, size_t length) {
  // '<' is refused too, since it may open a hexadecimal run that must be decoded.
  return std::none_of(text, text + length, [](char c) { return (c & 0x80) != 0 || c == '<'; });
}

bool IsShiftJISLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The bytes of the source character at in that could not be converted: a
// whole character when one begins there, else the one byte.
ByteCount UnconvertibleLength(TextEncoding encoding, const UInt8* in, ByteCount length) {
  // At least one byte is skipped, so the conversion always moves on; a Shift-JIS lead counts two
  // only when a second byte is there.
  if (encoding == kTextEncodingUTF8) return std::max<ByteCount>(UTF8CharacterLength(in, length), 1);
  if (encoding == kTextEncodingShiftJIS && length >= 2 && IsShiftJISLead(in[0])) return 2;
  return 1;
}


}  // namespace

size_t WholeCharacters(TextEncoding encoding, const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  auto* p = reinterpret_cast<const unsigned char*>(text);
  if (encoding == kTextEncodingUTF8) {
    // Backs up while the byte at n is a continuation: for C3 A9 C3 A9 with limit 3, p[3] is one,
    // p[2] is not, so 2.
    size_t n = limit;
    while (n > 0 && (p[n] & 0xC0) == 0x80) --n;
    return n;
  }
  if (encoding == kTextEncodingShiftJIS) {
    // Leads are known only by walking from the start: for 82 A0 82 A2 with limit 3 the second
    // character would end at 4, so 2.
    size_t n = 0;
    while (n < limit) {
      size_t width = IsShiftJISLead(p[n]) ? 2 : 1;
      if (n + width > limit) break;
      n += width;
    }
    return n;
  }
  return limit;
}

const HexLanguageExceptions TextConverter::mExceptionsList;

bool HexLanguageExceptions::IsException(const char* name) const {
  static constexpr const char* kNames[] = {
      "Japanese", "ChineseTrad", "ChineseSimp", "Korean",     "Czech",   "Russian",
      "Bulg",     "Estonian",    "Greek",       "Hungarian",  "Latvian", "Lithuanian",
      "Polish",   "Romanian",    "Slovak",      "Slovenian"};
  if (!name) return false;
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [name](const char* entry) { return std::strcmp(entry, name) == 0; });
}

void TextConverter::ConverterDeleter::operator()(TECObjectRef converter) const {
  TECClearConverterContextInfo(converter);
  TECDisposeConverter(converter);
}

TextConverter::TextConverter(const char* languageVersion, const char* languageEncoding) {
  Initialize();
  mPPDText = true;
  // The declared encoding is kept apart from mSource, which SourceFor may change; an unknown name
  // leaves the converter not ready.
  mDeclared = mSource = LanguageStringToEncoding(languageEncoding);
  if (mSource == kNoEncoding) return;
  mLanguage = languageVersion;
  mDestination = GetCurrentEncoding();
  if (mDestination != kNoEncoding && mStatus == noErr) Create();
}

TextConverter::TextConverter(TextEncoding source, TextEncoding destination) {
  Initialize();
  // Only this kind replaces unconvertible input with "?"; a PPD's converter fails the text.
  mReplaces = true;
  mSource = source;
  if (mSource == kNoEncoding) return;
  mDestination = destination;
  if (mDestination != kNoEncoding && mStatus == noErr) Create();
}

TextConverter::~TextConverter() = default;

void TextConverter::Initialize() {
  mSource = mDestination = kNoEncoding;
  mConverter.reset();
  mStatus = noErr;
  mReady = false;
}

OSStatus TextConverter::Create() {
  TECObjectRef converter = nullptr;
  mStatus = TECCreateConverter(&converter, mSource, mDestination);
  // A failed creation keeps no converter and leaves it not ready, so Convert returns that status
  // on every later call.
  mConverter.reset(mStatus == noErr ? converter : nullptr);
  mReady = mStatus == noErr;
  return mStatus;
}

TextEncoding TextConverter::GetCurrentEncoding() {
  TextEncoding encoding = 0;
  if (UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare, kTextRegionDontCare,
                                      nullptr, &encoding) != noErr) {
    return 0;
  }
  return encoding;
}

namespace {

// The *LanguageEncoding values that name an encoding, in the order they are
// tried. "UTF-8" is the platform's most compatible encoding of UTF-8 text,
// asked for when it is named.
constexpr struct {
  const char* name;
  TextEncoding encoding;
} kNamedEncodings[] = {
    {"ISOLatin1", kTextEncodingISOLatin1}, {"ISOLatin2", kTextEncodingISOLatin2},
    {"ISOLatin5", kTextEncodingISOLatin5}, {"JIS83-RKSJ", kTextEncodingShiftJIS},
    {"MacStandard", kTextEncodingMacRoman}, {"WindowsANSI", kTextEncodingWindowsLatin1},
    {"UTF-8", kTextEncodingUTF8},
};

}  // namespace

TextEncoding TextConverter::LanguageStringToEncoding(const char* name) {
  if (!name) return kNoEncoding;
  for (const auto& entry : kNamedEncodings) {
    if (std::strcmp(name, entry.name) != 0) continue;
    if (entry.encoding != kTextEncodingUTF8) return entry.encoding;
    // For "UTF-8" the platform names its most compatible encoding for Unicode in UTF-8 form.
    return CFStringGetMostCompatibleMacStringEncoding(
        CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant, kUnicodeUTF8Format));
  }
  return kNoEncoding;
}

std::vector<const char*> TextConverter::LanguageEncodingNames() {
  std::vector<const char*> names;
  for (const auto& entry : kNamedEncodings) names.push_back(entry.name);
  return names;
}

TextEncoding TextConverter::SourceFor(const char* text, size_t length) const {
  // A converter made for a PPD whose language is not excepted and whose declared encoding is
  // ISOLatin1 takes a text holding 0xE9 as Mac OS Roman; an excepted language keeps its source.
  if (!mPPDText || !HasHighByte(text, length) || mExceptionsList.IsException(mLanguage)) {
    return mSource;
  }
  if (mDeclared == kTextEncodingUTF8 && IsValidUTF8(text, length)) return kTextEncodingUTF8;
  return kTextEncodingMacRoman;
}

OSStatus TextConverter::Recreate(TextEncoding source) {
  mConverter.reset();
  mSource = source;
  return Create();
}

OSStatus TextConverter::Convert(char* text, long capacity) {
  if (!mReady) return mStatus;
  mStatus = noErr;
  if (!text || capacity < 1) return mStatus = paramErr;
  if (AsciiIsItself(mSource) && AsciiIsItself(mDestination)) {
    // Plain ASCII comes back as it is (below): one pass over the text, a
    // word at a time, tells.
    long n = 0;
    // Whole words are read only inside capacity. A word stops the scan when a byte has its top
    // bit, is 0 or is '<' (XOR with '<' in every byte turns those into 0); the byte loop finds the
    // exact stop.
    for (; n + 8 <= capacity; n += 8) {
      uint64_t word;
      std::memcpy(&word, text + n, 8);
      if ((word & kHighBits) | HasZeroByte(word) | HasZeroByte(word ^ (kLowBits * '<'))) break;
    }
    while (n < capacity && text[n] && !(text[n] & 0x80) && text[n] != '<') ++n;
    // A nonempty text ending inside its buffer with no high byte or '<' comes back unchanged.
    if (n > 0 && n < capacity && !text[n]) return mStatus;
  }
  size_t length = strnlen(text, size_t(capacity));
  // Capacity 8 with no NUL gives length 7, leaving room for the terminator.
  if (length == size_t(capacity)) --length;  // an unterminated buffer ends one byte early

  TextEncoding source = SourceFor(text, length);
  // A failed rebuild leaves the text unchanged and the converter not ready.
  if (source != mSource && Recreate(source) != noErr) return mStatus;
  // Most translations are plain ASCII, which both sides of these encodings
  // hold as the same bytes: the conversion would give the text back.
  if (length > 0 && AsciiIsItself(mSource) && AsciiIsItself(mDestination) && IsPlainAscii(text, length))
    return mStatus;

  HandleOwner output(NewHandle(Size(3 * length)));
  if (!output) return mStatus = memFullErr;
  if (length == 0) return mStatus = kEmptyText;
  HandleOwner work(NewHandle(Size(length + 1)));
  if (!work) return mStatus = MemError();

  // The converter takes the decoded byte count returned here, not length.
  ByteCount decoded = DehexBufferFill(text, length, *work, nullptr);
  if (mDestination == kTextEncodingShiftJIS && decoded % 2 == 1) --decoded;
  ByteCount written = 0;
  mStatus = ConvertText(reinterpret_cast<const UInt8*>(*work), decoded, output.get(), &written);
  if (mStatus != noErr) return mStatus;

  const char* converted = *output;
  // The copy stops at the output's first NUL and is cut to capacity - 1 bytes at a destination
  // character boundary.
  size_t convertedLength = strnlen(converted, written);
  size_t n = WholeCharacters(mDestination, converted, convertedLength, size_t(capacity) - 1);
  std::memcpy(text, converted, n);
  text[n] = '\0';
  return mStatus;
}

OSStatus TextConverter::ConvertText(const UInt8* in, ByteCount inLength, Handle out,
                                    ByteCount* written) {
  *written = 0;
  if (inLength == 0) return noErr;
  if (ByteCount(GetHandleSize(out)) < kMinimumOutput) {
    SetHandleSize(out, Size(kMinimumOutput));
    if (OSErr err = MemError()) return err;
  }
  // Growth adds the handle's starting size: 3 * 10 = 30 bytes are raised to 32, and each growth
  // adds 32.
  const ByteCount step = ByteCount(GetHandleSize(out));
  ByteCount left = step;
  ByteCount consumed = 0;
  OSStatus status = noErr;
  OSStatus conversionError = noErr;  // kept when the flush after it succeeds
  for (;;) {
    // Conversion goes on while input remains and the last status was success or growth; otherwise
    // the converter is flushed.
    bool flushing = consumed >= inLength || !(status == noErr || IsGrowthStatus(status));
    ByteCount used = 0, wrote = 0;
    // Recomputed each pass because SetHandleSize may move the handle's bytes.
    auto* position = reinterpret_cast<UInt8*>(*out) + *written;
    if (!flushing) {
      status = TECConvertText(mConverter.get(), in + consumed, inLength - consumed, &used, position,
                              left, &wrote);
    } else {
      status = TECFlushText(mConverter.get(), position, left, &wrote);
    }
    consumed += used;
    *written += wrote;
    left -= wrote;
    // The "?" stands for the character, which is skipped; conversion resumes after it with noErr.
    if (!flushing && mReplaces && IsUnconvertible(status)) {
      ByteCount skipped = 0;
      status = Replace(in + consumed, inLength - consumed, out, written, &left, step, &skipped);
      if (status != noErr) return status;
      consumed += skipped;
    }
    // A PPD converter meeting a malformed byte stops converting; the flush then runs, and if it
    // succeeds kTextMalformedInputErr is returned.
    if (!flushing && !IsGrowthStatus(status)) conversionError = status;
    if (IsGrowthStatus(status)) {
      SetHandleSize(out, GetHandleSize(out) + Size(step));
      if (OSErr err = MemError()) return err;
      left += step;
      continue;
    }
    if (flushing) return status != noErr ? status : conversionError;
  }
}

OSStatus TextConverter::Replace(const UInt8* in, ByteCount inLength, Handle out, ByteCount* written,
                                ByteCount* left, ByteCount step, ByteCount* skipped) const {
  // Every encoding a PPD may declare writes "?" as this one byte.
  if (*left < 1) {
    SetHandleSize(out, GetHandleSize(out) + Size(step));
    if (OSErr err = MemError()) return err;
    *left += step;
  }
  (*out)[*written] = '?';
  // The skipped length comes from the source encoding, a whole character where one is recognised.
  ++*written;
  --*left;
  *skipped = UnconvertibleLength(mSource, in, inLength);
  return noErr;
}
