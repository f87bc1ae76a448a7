// The object behind IBNibRef, for the interface toolbox that reads the file.
#pragma once

#include <string>

#include "platform/nib.h"

struct OpaqueIBNibRef {
  CFBundleRef bundle;  // retained
  std::string path;    // the interface file
};
