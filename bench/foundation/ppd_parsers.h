// The two parsers the PPD benchmarks set side by side: the maker's parser
// (VEKPPD) as the panes run it, and libcups' ppdOpenFile. Each includes
// releasing what it built.
#pragma once

#include <string>

#include "platform/corefoundation.h"

namespace vekbench {

// A file URL for a path, released with the object.
struct URL {
  explicit URL(const std::string& path);
  ~URL();
  URL(const URL&) = delete;
  URL& operator=(const URL&) = delete;
  CFURLRef ref;
};

// Parses as the panes do (orphans and hidden elements kept); false when the
// file is no valid PPD and a valid one was asked for.
bool ParseWithVEKPPD(CFURLRef url, bool mustBeValid = true);
// False when libcups refuses the file.
bool ParseWithCups(const std::string& path);

}  // namespace vekbench
