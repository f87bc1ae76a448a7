// Programming errors in the client stop the process with the failed
// condition's text on standard error, whatever the build type.
#pragma once

[[noreturn]] void meltrin_assert_fail(const char* text, const char* file, int line);

#define MELTRIN_ASSERT(cond, text) \
  do {                                                   \
    if (!(cond)) meltrin_assert_fail(text, __FILE__, __LINE__); \
  } while (0)
