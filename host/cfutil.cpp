#include "cfutil.h"

namespace pdehost {

std::string Text(CFStringRef s) {
  if (!s) return "(none)";
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  std::string buffer(size_t(size), '\0');
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return "(unconvertible)";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace pdehost
