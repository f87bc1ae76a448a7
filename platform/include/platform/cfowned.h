// A scope guard for Core Foundation references: releases the one reference
// it holds (Create rule) when it goes. Not part of the platform's own
// interface; the project's one RAII helper for CF references.
#pragma once

#include "platform/corefoundation.h"

template <class Ref = CFTypeRef>
struct CFOwned {
  Ref ref;
  explicit CFOwned(Ref r = nullptr) : ref(r) {}
  ~CFOwned() {
    if (ref) CFRelease(ref);
  }
  CFOwned(const CFOwned&) = delete;
  CFOwned& operator=(const CFOwned&) = delete;
  Ref get() const { return ref; }
  operator Ref() const { return ref; }
};
