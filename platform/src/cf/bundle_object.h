// Helpers over bundles for the stand-in's own use (plug-ins, resources).
#pragma once

#include <string>
#include <vector>

#include "platform/cf/bundle.h"

namespace cf::bundle {

// The bundle's folder ("" for null).
std::string path(CFBundleRef bundle);
// Every bundle created so far (they live as long as the process).
std::vector<CFBundleRef> all();

}  // namespace cf::bundle
