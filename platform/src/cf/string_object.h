// The object behind CFStringRef, and helpers for the stand-in's own use.
#pragma once

#include <string>
#include <string_view>

#include "core/runtime.h"
#include "platform/cf/string.h"

struct CFStringObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kString;
  CFStringObject() : Object(kType) {}
  explicit CFStringObject(std::u16string text) : Object(kType), chars(std::move(text)) {}

  bool equals(const Object& other) const override {
    return chars == static_cast<const CFStringObject&>(other).chars;
  }
  CFHashCode hash() const override;

  std::u16string chars;
};

namespace cf::str {

// The characters of a string; empty for null or a non-string.
const std::u16string& chars(CFStringRef string);
// A new string from UTF-8 text; null when the text is not valid UTF-8.
CFStringRef fromUTF8(std::string_view utf8);
CFMutableStringRef fromUnits(std::u16string units);
// The UTF-8 form of a string ("" for null).
std::string toUTF8(CFStringRef string);

}  // namespace cf::str
