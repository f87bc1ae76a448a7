// Small helpers of the host for platform objects.
#pragma once

#include <string>

#include "platform/cfowned.h"
#include "platform/corefoundation.h"

namespace pdehost {

template <class Ref>
using Owned = CFOwned<Ref>;

// The UTF-8 text of a string; "(none)" for null.
std::string Text(CFStringRef s);

}  // namespace pdehost
