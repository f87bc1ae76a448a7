/*
 * Checks that the reference-counting calls accept null and report nothing for it.
 */
#include <gtest/gtest.h>

#include "platform/corefoundation.h"

TEST(Runtime, NullReferencesAreHarmless) {
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
}
