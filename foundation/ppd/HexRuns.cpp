/*
 * Copies PPD text to out while turning each well-formed hexadecimal run between '<' and '>' into
 * its bytes. DehexBufferFill finds the next '<' and copies the plain text before it. It then
 * checks the span up to the next '>' with IsWellFormed, and either decodes the span with Decode or
 * keeps the '<' as text and scans on from the byte after it.
 */
#include "ppd/HexRuns.h"

#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True when [first, last) between '<' and '>' is a run of digit pairs.
bool IsWellFormed(const char* first, const char* last) {
  // A run ending in white space is rejected, so "<41 >" stays text; an empty "<>" is rejected too.
  if (first == last || IsSpace(last[-1])) return false;
  size_t digits = 0;
  for (const char* p = first; p < last; ++p) {
    if (HexValue(*p) >= 0) {
      ++digits;
    } else if (!IsSpace(*p)) {
      return false;
    }
  }
  return digits % 2 == 0;
}

// Writes the bytes of a well-formed run; returns the new output position.
char* Decode(const char* first, const char* last, char* out) {
  int high = -1;
  for (const char* p = first; p < last; ++p) {
    int value = HexValue(*p);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      *out++ = char(high << 4 | value);
      high = -1;
    }
  }
  return out;
}

}  // namespace

size_t DehexBufferFill(const char* in, size_t length, char* out, bool* malformed) {
  // strnlen stops at the first NUL, so bytes after it are neither copied nor decoded.
  const char* end = in + strnlen(in, length);
  char* start = out;
  const char* p = in;
  while (p < end) {
    const char* open = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!open) open = end;
    std::memcpy(out, p, size_t(open - p));
    out += open - p;
    if (open == end) break;
    const char* close = static_cast<const char*>(std::memchr(open + 1, '>', size_t(end - open - 1)));
    if (close && IsWellFormed(open + 1, close)) {
      out = Decode(open + 1, close, out);
      p = close + 1;
    } else {
      if (malformed) *malformed = true;
      *out++ = '<';
      // Resuming just after the '<' lets a later '<' inside the rejected span start its own run:
      // "<<41>" yields '<' then 0x41.
      p = open + 1;
    }
  }
  *out++ = '\0';
  return size_t(out - start);
}
