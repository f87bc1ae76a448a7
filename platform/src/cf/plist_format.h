// The XML property-list format shared by its reader and writer: element
// names, the document type, base64 for <data> and ISO 8601 UTC for <date>.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
//   <plist version="1.0">
//   <dict>
//   	<key>name</key>
//   	<string>text</string>
//   	<key>bytes</key>
//   	<data>
//   	AAECAw==
//   	</data>
//   </dict>
//   </plist>
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/date.h"
#include "platform/cf/propertylist.h"

namespace cf::plist {

inline constexpr const char* kDocTypePublicId = "-//Apple//DTD PLIST 1.0//EN";
inline constexpr const char* kDocTypeSystemId = "http://www.apple.com/DTDs/PropertyList-1.0.dtd";
inline constexpr int kMaxDepth = 256;

std::string encodeBase64(const uint8_t* bytes, size_t size);
// The same into out, which has room for encodedBase64Size(size) characters;
// returns the characters written.
inline size_t encodedBase64Size(size_t size) { return (size + 2) / 3 * 4; }
size_t encodeBase64(const uint8_t* bytes, size_t size, char* out);
// Ignores whitespace; nullopt for any other character outside the alphabet or
// misplaced padding.
std::optional<std::string> decodeBase64(std::string_view text);
// The same into out, which has room for decodedBase64Room(text.size())
// bytes; returns the bytes written.
inline size_t decodedBase64Room(size_t characters) { return characters / 4 * 3 + 3; }
std::optional<size_t> decodeBase64(std::string_view text, uint8_t* out);

// "2001-01-01T00:00:00Z" form, whole seconds.
std::string formatDate(CFAbsoluteTime at);
std::optional<CFAbsoluteTime> parseDate(std::string_view text);

// Number texts: integers in decimal or 0x hex with an optional sign, reals
// with "nan" and "[+-]infinity"; locale-independent.
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// Writing: 17 significant digits as %.17g gives them, zero as "0.0".
std::string formatReal(double value);

// A new error for the caller (domain kCFErrorDomainCocoa) when error is given.
void setError(CFErrorRef* error, CFIndex code, const std::string& text);

}  // namespace cf::plist
