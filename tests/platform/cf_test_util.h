// Helpers shared by the Core Foundation tests.
#pragma once

#include <string>

#include "platform/cfowned.h"
#include "platform/corefoundation.h"

template <class Ref>
using Owned = CFOwned<Ref>;

// Gives "<null>" or "<?>" instead of failing, so a bad value shows up in an assertion message;
// text of more than 4095 bytes also gives "<?>".
inline std::string utf8(CFStringRef s) {
  if (!s) return "<null>";
  char buffer[4096];
  return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<?>";
}

inline CFStringRef makeString(const char* utf8Text) {
  return CFStringCreateWithCString(nullptr, utf8Text, kCFStringEncodingUTF8);
}
