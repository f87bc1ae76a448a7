/*
 * Builds filled C strings, checks runs of digits, and counts characters in UTF-16 buffers,
 * CFString ranges and UTF-8 text. The UTF-16 counts share countAfter, which carries the previous
 * unit from one call to the next, so the CFString overload can read its range in fixed chunks and
 * still count a surrogate pair once.
 */
#include "JobNoteStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

bool isHighSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The characters of units that follow `previous` (the unit before them, 0
// for none); previous becomes the last unit, or 0 after a pair.
uint32_t countAfter(const UniChar* units, size_t count, UniChar& previous) {
  uint32_t characters = 0;
  for (size_t i = 0; i < count; ++i) {
    // A low surrogate joins only a high surrogate directly before it: D83D DE00 counts 1, while
    // DE00 alone, or D83D followed by 0041, counts each unit.
    if (isLowSurrogate(units[i]) && isHighSurrogate(previous)) {
      previous = 0;  // the pair's second half: counted with the first
      continue;
    }
    ++characters;
    previous = units[i];
  }
  return characters;
}

}  // namespace

char* newInitalizedCString(unsigned long count, char fill) {
  // One byte more than count holds the terminating zero.
  auto* text = static_cast<char*>(std::malloc(count + 1));
  if (!text) return nullptr;
  std::memset(text, fill, count);
  text[count] = '\0';
  return text;
}

bool validateRangeValues(const char* text, int count) {
  int run = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Any non-digit resets the run. With count 3, "12a345" passes (runs of 2 and 3), but "1234"
    // fails at its fourth digit.
    run = (*p >= '0' && *p <= '9') ? run + 1 : 0;
    if (run > count) return false;
  }
  return true;
}

uint32_t characterCount(const UniChar* units, size_t count) {
  UniChar previous = 0;
  return units ? countAfter(units, count, previous) : 0;
}

uint32_t characterCount(CFStringRef text, CFRange range) {
  const CFIndex length = text ? CFStringGetLength(text) : 0;
  // A null string, or an empty, negative or out-of-text range, counts 0.
  if (range.location < 0 || range.length <= 0 || range.location >= length) return 0;
  // The range is clipped to the text: with length 10, location 8 and length 5, only units 8 and 9
  // are read.
  const CFIndex end = range.length < length - range.location ? range.location + range.length : length;
  UniChar chunk[64];
  UniChar previous = 0;
  uint32_t characters = 0;
  // previous is carried between chunks, so a pair whose halves fall at units 63 and 64 of the
  // range still counts as one character.
  for (CFIndex at = range.location; at < end; at += CFIndex(std::size(chunk))) {
    const CFIndex n = std::min(end - at, CFIndex(std::size(chunk)));
    CFStringGetCharacters(text, CFRangeMake(at, n), chunk);
    characters += countAfter(chunk, size_t(n), previous);
  }
  return characters;
}

uint32_t characterCount(const char* utf8) {
  uint32_t characters = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : ""); *p; ++p)
    if ((*p & 0xC0) != 0x80) ++characters;  // every byte but a continuation starts one
  return characters;
}
