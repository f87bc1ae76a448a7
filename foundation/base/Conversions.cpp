/*
 * Converts between C strings and one-byte-length Pascal strings with memmove, so either conversion
 * may work in place. It also writes decimal text, builds platform strings through successive
 * conversions, and escapes control characters byte by byte.
 */
#include "base/Conversions.h"

#include <cstdio>
#include <cstring>
#include <vector>

unsigned char* ctoPStr(const char* text, unsigned char* out) {
  size_t length = text ? std::strlen(text) : 0;
  // The length byte holds 0 to 255, so a 300-byte text keeps only its first 255 bytes.
  if (length > 255) length = 255;
  // Bytes first, length byte last: text and out may be one buffer.
  if (length) std::memmove(out + 1, text, length);
  out[0] = static_cast<unsigned char>(length);
  return out;
}

char* ptoCStr(const unsigned char* in, char* out) {
  size_t length = in[0];
  std::memmove(out, in + 1, length);  // in and out may be one buffer
  out[length] = '\0';
  return out;
}

char* num2String(int32_t value, char* out) {
  // Work in 64 bits so that the most negative value has a magnitude.
  int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
  char digits[12];
  size_t count = 0;
  // Digits come out lowest first: -305 stores 5, 0, 3, then writes '-' and reads the digits back
  // as 305. Because this is a do loop, zero still gives one digit.
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  char* p = out;
  if (value < 0) *p++ = '-';
  while (count) *p++ = digits[--count];
  *p = '\0';
  return out;
}

CFStringRef CreateStringWithFallback(const char* text, CFIndex length, CFStringEncoding encoding) {
  if (!text || length < 0) return nullptr;
  const auto* bytes = reinterpret_cast<const UInt8*>(text);
  for (CFStringEncoding tried : {encoding, CFStringEncoding(kCFStringEncodingMacRoman)}) {
    if (CFStringRef made = CFStringCreateWithBytes(nullptr, bytes, length, tried, false)) return made;
  }
  // Reached only when both encodings return null; one UTF-16 unit per byte means a 5-byte text
  // gives 5 characters.
  std::vector<UniChar> characters(static_cast<size_t>(length));
  for (CFIndex i = 0; i < length; ++i) characters[size_t(i)] = bytes[i] < 0x80 ? UniChar(bytes[i]) : UniChar(0xFFFD);
  return CFStringCreateWithCharacters(nullptr, characters.data(), length);
}

std::string EscapeControlCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char escaped[8];
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey.
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
      out += escaped;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      // UTF-8 lead and continuation bytes pass unchanged, so C2 A0 and other multibyte characters
      // survive.
      out += char(c);
    }
  }
  return out;
}
