// The test pane's bundle, created once so that lookups by identifier find it.
#pragma once

#include <string>

#include "platform/corefoundation.h"

inline const std::string kTestPaneBundle = std::string(VEK_BINARY_DIR) + "/bundles/TestPane.plugin";

inline CFBundleRef testPaneBundle() {
  static CFBundleRef bundle = [] {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(kTestPaneBundle.c_str()), CFIndex(kTestPaneBundle.size()), true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return b;
  }();
  return bundle;
}
