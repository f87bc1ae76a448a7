// Comparing and searching strings.
#include <algorithm>

#include "cf/string_object.h"

namespace {

// Simple case folding of the letters with one-to-one case pairs: Latin
// (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic.
char16_t foldCase(char16_t u) {
  if (u >= u'A' && u <= u'Z') return char16_t(u + 32);
  // Below 0xC0 only A to Z change; small letters and symbols pass through.
  if (u < 0xC0) return u;
  // Latin-1 capitals sit 32 below their small letters, skipping 0xD7: É (0xC9) folds to é (0xE9).
  if (u <= 0xDE && u != 0xD7) return char16_t(u + 32);
  // Capitals here are even with the small letter next, so setting the low bit folds: 0x100 becomes
  // 0x101.
  if (u >= 0x100 && u <= 0x137) return char16_t(u | 1);
  // In this run capitals are odd, so odd units step up by one.
  if (u >= 0x139 && u <= 0x148) return (u & 1) ? char16_t(u + 1) : u;
  if (u >= 0x14A && u <= 0x177) return char16_t(u | 1);
  if (u >= 0x391 && u <= 0x3AB && u != 0x3A2) return char16_t(u + 32);
  if (u >= 0x410 && u <= 0x42F) return char16_t(u + 32);
  // These Cyrillic capitals have their small letters 80 above.
  if (u >= 0x400 && u <= 0x40F) return char16_t(u + 80);
  return u;
}

bool sameUnit(char16_t a, char16_t b, bool fold) {
  return a == b || (fold && foldCase(a) == foldCase(b));
}

// Compares UTF-16 units, folded when asked; if one is a prefix of the other the shorter is less,
// so "ab" sorts before "abc".
CFComparisonResult compareUnits(std::u16string_view a, std::u16string_view b, bool fold) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = fold ? foldCase(a[i]) : a[i];
    char16_t y = fold ? foldCase(b[i]) : b[i];
    if (x != y) return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  if (a.size() == b.size()) return kCFCompareEqualTo;
  return a.size() < b.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

bool matchesAt(std::u16string_view text, size_t at, std::u16string_view pattern, bool fold) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (!sameUnit(text[at + i], pattern[i], fold)) return false;
  return true;
}

}  // namespace

extern "C" {

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
  return compareUnits(cf::str::chars(theString1), cf::str::chars(theString2),
                      compareOptions & kCFCompareCaseInsensitive);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                              CFRange range, CFStringCompareFlags compareOptions) {
  std::u16string_view a = cf::str::chars(theString1);
  // The range applies to the first string only; a range that does not fit compares as less.
  if (range.location < 0 || range.length < 0 || size_t(range.location + range.length) > a.size())
    return kCFCompareLessThan;
  return compareUnits(a.substr(size_t(range.location), size_t(range.length)),
                      cf::str::chars(theString2), compareOptions & kCFCompareCaseInsensitive);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                     CFStringCompareFlags compareOptions) {
  std::u16string_view text = cf::str::chars(theString);
  std::u16string_view pattern = cf::str::chars(stringToFind);
  CFRange none = {kCFNotFound, 0};
  // An empty pattern, or one longer than the text, is never found.
  if (pattern.empty() || pattern.size() > text.size()) return none;
  bool fold = compareOptions & kCFCompareCaseInsensitive;
  bool backwards = compareOptions & kCFCompareBackwards;
  bool anchored = compareOptions & kCFCompareAnchored;
  size_t last = text.size() - pattern.size();
  // Anchored tests one position: the start, or with kCFCompareBackwards the end.
  if (anchored) {
    size_t at = backwards ? last : 0;
    return matchesAt(text, at, pattern, fold) ? CFRangeMake(CFIndex(at), CFIndex(pattern.size())) : none;
  }
  for (size_t i = 0; i <= last; ++i) {
    // Backwards scans from the last position down, so "ab" in "abab" is found at {2, 2}.
    size_t at = backwards ? last - i : i;
    if (matchesAt(text, at, pattern, fold)) return CFRangeMake(CFIndex(at), CFIndex(pattern.size()));
  }
  return none;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
  // An empty prefix gives false, as an empty suffix does.
  if (cf::str::chars(prefix).empty()) return false;
  return CFStringFind(theString, prefix, kCFCompareAnchored).location == 0;
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
  if (cf::str::chars(suffix).empty()) return false;
  // An anchored backward search matches only at the end, so any hit is a suffix.
  return CFStringFind(theString, suffix, kCFCompareAnchored | kCFCompareBackwards).location !=
         kCFNotFound;
}

SInt32 CFStringGetIntValue(CFStringRef str) {
  std::u16string_view text = cf::str::chars(str);
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // After skipping spaces and tabs, one optional sign is read.
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Stops once past INT32_MAX + 1, so the int64 cannot overflow; 2147483648 itself continues, so
    // "-2147483648" gives INT32_MIN.
    if (value > int64_t(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  // Larger magnitudes clamp to the SInt32 limits; text with no digits gives 0.
  return SInt32(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // extern "C"
