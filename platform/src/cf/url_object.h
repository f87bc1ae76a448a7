// Helpers over file URLs for the stand-in's own use.
#pragma once

#include <string>

#include "platform/cf/url.h"

namespace cf::url {

// A new file URL for an absolute or relative POSIX path; null for "".
CFURLRef fromPath(const std::string& path, bool isDirectory);
// The URL's absolute path ("" for null).
std::string path(CFURLRef url);
// A new URL for path + "/" + relative (relative may hold several components).
CFURLRef append(CFURLRef base, const std::string& relative, bool isDirectory);

// Reads the whole file; a CFURL error code on failure.
SInt32 readFile(const std::string& path, CFDataRef* data);

}  // namespace cf::url
