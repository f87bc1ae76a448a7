// Strings tables of bundles: lines of "key" = "value"; with C comments.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/cf/data.h"

namespace cf::strings {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Parses a table held in UTF-8 (with or without a byte-order mark) or in
// UTF-16 with a byte-order mark. Escapes: \" \\ \n \t \r and \Uxxxx. A line
// "key"; maps the key to itself. False for anything malformed.
bool parse(const uint8_t* bytes, size_t size, Entries& entries);

}  // namespace cf::strings
