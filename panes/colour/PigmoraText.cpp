/*
 * Small string helpers for the pane: bounded copy, C string to CFString in the application's text
 * encoding, suffix and case-insensitive compares, localized lookup, and formatting with one text
 * or number argument. Formatting works on UTF-16 units: Units copies a CFString's characters,
 * Substitute replaces the single placeholder, and Format falls back to the built-in format when
 * the localized one is missing or does not fit the argument's kind.
 */
#include "PigmoraText.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"

namespace pigmora {

char* CopyInto(char* out, size_t size, const char* text) {
  if (!out || size == 0) return out;
  const size_t length = text ? std::strlen(text) : 0;
  // Truncates to size - 1: size 4 with "abcdef" gives "abc"; a null text gives an empty string.
  const size_t kept = length < size ? length : size - 1;
  if (kept) std::memcpy(out, text, kept);
  out[kept] = '\0';
  return out;
}

CFStringRef CreateString(const char* text) {
  return text ? CFStringCreateWithCString(nullptr, text, GetApplicationTextEncoding()) : nullptr;
}

bool EndsWith(const char* text, const char* suffix) {
  if (!text || !suffix) return false;
  const size_t length = std::strlen(text);
  const size_t tail = std::strlen(suffix);
  // Strictly longer: "Bidi" alone is false, "ColorBidi" is true.
  return length > tail && std::strcmp(text + length - tail, suffix) == 0;
}

// Null on either side is false.
bool EqualNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

CFStringRef CopyLocalizedString(const char* key) {
  CFOwned<CFStringRef> cfKey(CreateString(key));
  return cfKey.get() ? PDEBundle::GetLocalizedCFString(cfKey.get()) : nullptr;
}

namespace {

enum class Placeholder { kText, kNumber };

std::u16string Units(CFStringRef text) {
  if (!text) return {};
  std::u16string units(size_t(CFStringGetLength(text)), u'\0');
  if (!units.empty()) CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
  return units;
}

// The format with its one placeholder of the kind replaced by argument;
// false when the format has another placeholder, none or more than one.
bool Substitute(const std::u16string& format, Placeholder kind, const std::u16string& argument, std::u16string& out) {
  out.clear();
  int placeholders = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    std::u16string spec;
    // Reads at most two units, going on only past an 'l': "%d" gives "d", "%ld" gives "ld", "%ll"
    // gives "ll", which matches nothing; a trailing '%' gives an empty spec and fails.
    for (size_t j = i + 1; j < format.size() && spec.size() < 2; ++j) {
      spec += format[j];
      if (format[j] != u'l') break;
    }
    bool matches = false;
    // "%%" emits one '%', skips the second and counts as no placeholder.
    if (spec == u"%") {
      out += u'%';
      ++i;
      continue;
    }
    if (kind == Placeholder::kText)
      matches = spec == u"@" || spec == u"s";
    else
      matches = spec == u"d" || spec == u"i" || spec == u"u" || spec == u"ld" || spec == u"li" || spec == u"lu";
    // "Page %d of %d" fails at the second placeholder, and "%x" fails at once.
    if (!matches || ++placeholders > 1) return false;
    out += argument;
    // Skips the spec's units; the loop's increment skips the '%'.
    i += spec.size();
  }
  // A format with no placeholder also fails.
  return placeholders == 1;
}

CFStringRef Format(CFStringRef format, const char* fallback, Placeholder kind, const std::u16string& argument) {
  std::u16string out;
  // The fallback must also hold exactly one fitting placeholder, else the result is null.
  if (!format || !Substitute(Units(format), kind, argument, out)) {
    CFOwned<CFStringRef> builtIn(CreateString(fallback));
    if (!builtIn.get() || !Substitute(Units(builtIn.get()), kind, argument, out)) return nullptr;
  }
  return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(out.data()), CFIndex(out.size()));
}

}  // namespace

CFStringRef FormatWithText(CFStringRef format, const char* fallback, CFStringRef argument) {
  return Format(format, fallback, Placeholder::kText, Units(argument));
}

CFStringRef FormatWithNumber(CFStringRef format, const char* fallback, uint32_t number) {
  const std::string digits = std::to_string(number);
  // The digits are ASCII, so widening each char is exact: 42 becomes u"42".
  return Format(format, fallback, Placeholder::kNumber, std::u16string(digits.begin(), digits.end()));
}

}  // namespace pigmora
