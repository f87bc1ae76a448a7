/*
 * Turns platform strings and raw bytes into text the host can print.
 */
#include "cfutil.h"

#include <cstdio>

namespace pdehost {

std::string Text(CFStringRef s) {
  if (!s) return "(none)";
  // Room for the largest UTF-8 form of the string plus its terminating zero; the resize below
  // drops the zeros left unused.
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  std::string buffer(size_t(size), '\0');
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return "(unconvertible)";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string Printable(const UInt8* bytes, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const UInt8 c = bytes[i];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char hex[8];
      // Any other byte, 0x7F included, becomes four characters such as \x7F, which fit in hex
      // together with the terminator.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace pdehost
