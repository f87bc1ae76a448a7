/*
 * Maps a server's encoding name to a platform encoding by comparing only its lower-cased letters
 * and digits against a fixed table. It decodes server bytes into a platform string, trying the
 * named encoding or UTF-8 and falling back to Mac OS Roman.
 */
#include "session/ServerText.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Encoding names as servers and iconv spell them, reduced to lower-case
// letters and digits.
constexpr struct {
  const char* name;
  CFStringEncoding encoding;
} kEncodingNames[] = {
    {"utf8", kCFStringEncodingUTF8},
    {"macroman", kCFStringEncodingMacRoman},
    {"macintosh", kCFStringEncodingMacRoman},
    {"macosroman", kCFStringEncodingMacRoman},
    {"xmacroman", kCFStringEncodingMacRoman},
    {"iso88591", kCFStringEncodingISOLatin1},
    {"isolatin1", kCFStringEncodingISOLatin1},
    {"latin1", kCFStringEncodingISOLatin1},
    {"iso88592", kCFStringEncodingISOLatin2},
    {"isolatin2", kCFStringEncodingISOLatin2},
    {"latin2", kCFStringEncodingISOLatin2},
    {"iso88599", kCFStringEncodingISOLatin5},
    {"isolatin5", kCFStringEncodingISOLatin5},
    {"latin5", kCFStringEncodingISOLatin5},
    {"windows1252", kCFStringEncodingWindowsLatin1},
    {"cp1252", kCFStringEncodingWindowsLatin1},
    {"windowslatin1", kCFStringEncodingWindowsLatin1},
    {"shiftjis", kCFStringEncodingShiftJIS},
    {"sjis", kCFStringEncodingShiftJIS},
    {"ascii", kCFStringEncodingASCII},
    {"usascii", kCFStringEncodingASCII},
};

// Longer than every name of the table: no match.
constexpr size_t kLongestName = 32;

CFStringRef Decode(const char* text, size_t length, CFStringEncoding encoding) {
  // The false flag means no byte-order mark is looked for; the platform call returns null when the
  // bytes are not valid in the encoding.
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(length), encoding, false);
}

}  // namespace

CFStringEncoding ServerEncodingNamed(const char* name) {
  if (name == nullptr) return kCFStringEncodingInvalidId;
  std::string reduced;
  // Stops once the reduced text passes the longest accepted length, so an overlong name can match
  // nothing; "ISO-8859-1" reduces to "iso88591".
  for (const char* c = name; *c != '\0' && reduced.size() <= kLongestName; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (std::isalnum(byte)) reduced += static_cast<char>(std::tolower(byte));
  }
  for (const auto& known : kEncodingNames) {
    if (reduced == known.name) return known.encoding;
  }
  return kCFStringEncodingInvalidId;
}

CFStringRef CreateServerString(const char* text, CFStringEncoding encoding) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  // An unknown or absent encoding gets UTF-8 first, and a failed decode is tried again in Mac OS
  // Roman.
  const CFStringEncoding first = encoding != kCFStringEncodingInvalidId ? encoding : CFStringEncoding{kCFStringEncodingUTF8};
  CFStringRef made = Decode(text, length, first);
  return made != nullptr ? made : Decode(text, length, kCFStringEncodingMacRoman);
}
