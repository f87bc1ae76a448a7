// Reading a Settings item back as bytes in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/Settings.h"

namespace settingstest {

// The item's bytes, or "<missing>" when there is no such item.
inline std::string Record(Settings& settings, uint32_t tag, int32_t id) {
  int32_t size = 0;
  if (settings.Get(tag, id, nullptr, size) != noErr) return "<missing>";
  std::string bytes(size_t(size), '\0');
  EXPECT_EQ(settings.Get(tag, id, bytes.data(), size), noErr);
  return bytes;
}

}  // namespace settingstest
