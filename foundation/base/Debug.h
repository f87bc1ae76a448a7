// Assertion and diagnostic hooks. Neither has any effect: nothing may depend
// on them checking or printing anything.
#pragma once

class VEKAssert {
 public:
  VEKAssert(bool, const char*, bool) {}
  VEKAssert(bool, const char*, char, long, bool) {}
  virtual ~VEKAssert() {}
};

// Writes nothing.
inline void DebugPrintf(const char*, ...) __attribute__((format(printf, 1, 2)));
inline void DebugPrintf(const char*, ...) {}
