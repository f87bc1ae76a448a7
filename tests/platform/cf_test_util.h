// Helpers shared by the Core Foundation tests.
#pragma once

#include <string>

#include "platform/corefoundation.h"

// Releases a CF reference at the end of a scope.
template <class Ref>
struct Owned {
  Ref ref;
  explicit Owned(Ref r) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Ref get() const { return ref; }
  operator Ref() const { return ref; }
};

inline std::string utf8(CFStringRef s) {
  if (!s) return "<null>";
  char buffer[4096];
  return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<?>";
}

inline CFStringRef makeString(const char* utf8Text) {
  return CFStringCreateWithCString(nullptr, utf8Text, kCFStringEncodingUTF8);
}
