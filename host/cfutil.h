// Small helpers of the host for platform objects.
#pragma once

#include <string>

#include "platform/corefoundation.h"

namespace pdehost {

// Releases a CF reference at the end of a scope.
template <class Ref>
struct Owned {
  Ref ref;
  explicit Owned(Ref r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

// The UTF-8 text of a string; "(none)" for null.
std::string Text(CFStringRef s);

}  // namespace pdehost
