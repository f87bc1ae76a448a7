// A property list's text in UTF-8, the only form the XML parser is given
// (it is told to ignore the document's encoding declaration), so that what
// the reader checks in the text before parsing is exactly what the parser
// reads. The encoding is found as libxml2 finds it: a byte-order mark or the
// signature of UTF-16, UCS-4 or EBCDIC, else ASCII-compatible bytes; then
// the declaration <?xml ... encoding="NAME"?>, converted with libxml2's own
// converter for that name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cf::plist {

// The document's text: its own bytes when they are UTF-8 already, else a
// converted copy kept in `converted`. Null, with the reason in `error`, when
// its encoding cannot be read, its bytes are not valid in it, or it holds
// U+0000 (which no XML text holds, and which would let the parser take the
// text for UTF-16 or UCS-4).
std::optional<std::string_view> TextAsUTF8(std::string_view bytes, std::string& converted,
                                           std::string& error);

}  // namespace cf::plist
