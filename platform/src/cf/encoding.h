// Conversion between UTF-16 and the byte encodings the stand-in knows. Byte
// encodings go through iconv; the UTF-16 forms are handled here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cf/string.h"

namespace cf::text {

bool isSupported(CFStringEncoding encoding);

// The iconv name of a byte encoding (the Text Encoding Converter uses the same
// values), or null when the stand-in does not know it.
const char* iconvName(CFStringEncoding encoding);

// Appends the UTF-16 form of bytes to out. False (out unchanged) when the
// encoding is unknown or the bytes are not valid in it. With external set, a
// UTF-16 byte-order mark is honoured and dropped.
bool decode(const uint8_t* bytes, size_t size, CFStringEncoding encoding, bool external,
            std::u16string& out);

struct Encoded {
  std::string bytes;
  size_t unitsConsumed = 0;  // < input size when a character could not be represented
  bool known = true;         // false for an unknown encoding
};
// Encodes units. A character that cannot be represented becomes lossByte, or
// ends the conversion when lossByte is 0. Never splits a surrogate pair.
Encoded encode(std::u16string_view units, CFStringEncoding encoding, uint8_t lossByte);

// Worst-case bytes per UTF-16 unit; 0 for an unknown encoding.
size_t maxBytesPerUnit(CFStringEncoding encoding);

// UTF-8 helpers for the stand-in's own use (paths, XML, keys).
bool fromUTF8(std::string_view utf8, std::u16string& out);
// Lone surrogates become U+FFFD.
std::string toUTF8(std::u16string_view units);

}  // namespace cf::text
