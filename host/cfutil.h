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

// Bytes as the host prints them: printable ASCII as it stands, "\n" and
// "\\" for a line break and a backslash, "\xNN" for any other byte.
std::string Printable(const UInt8* bytes, size_t length);
inline std::string Printable(const std::string& bytes) {
  return Printable(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size());
}

}  // namespace pdehost
