/*
 * Writes text into PostScript so that it cannot end a comment line or a string literal early, and
 * tells whether a position in code lies inside a literal. Every writer accepts a null output and
 * then only counts, returning the length it would write, so one call can size a buffer and a
 * second fill it.
 */
#include "ppd/PSText.h"

#include <cstring>

#include "ppd/TextConverter.h"

namespace pstext {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

// Returns length even when nothing is copied, so counting and writing passes agree.
size_t WriteBytes(unsigned char* out, const void* bytes, size_t length) {
  if (out && length) std::memcpy(out, bytes, length);
  return length;
}

size_t WriteCommentText(unsigned char* out, const char* text) {
  if (!text) return 0;
  size_t length = std::strlen(text);
  if (out) {
    for (size_t i = 0; i < length; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      out[i] = IsControl(c) ? ' ' : c;
    }
  }
  return length;
}

size_t WriteBeginFeature(unsigned char* out, const char* keyword, const char* option, TextEncoding encoding) {
  static constexpr char kBegin[] = "%%BeginFeature: ";
  size_t room = kMaxCommentLine;
  size_t n = 0;
  // Each part as far as the line has room, in whole characters.
  auto put = [&](const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept = WholeCharacters(encoding, text ? text : "", length, room);
    if (out) {
      for (size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out[n + i] = IsControl(c) ? ' ' : c;
      }
    }
    n += kept;
    room -= kept;
  };
  put(kBegin);
  put(keyword);
  put(" ");
  put(option);
  n += WriteBytes(out ? out + n : nullptr, "\n", 1);
  return n;
}

size_t WriteEscaped(unsigned char* out, const char* text) {
  if (!text) return 0;
  size_t n = 0;
  auto put = [&](unsigned char c) {
    if (out) out[n] = c;
    ++n;
  };
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    if (c == '\\' || c == '(' || c == ')') {
      put('\\');
      put(c);
    } else if (IsPrintable(c)) {
      put(c);
    } else {
      // Three octal digits, high bits first: 0xE9 (233 = 3·64 + 5·8 + 1) becomes \351.
      put('\\');
      put(static_cast<unsigned char>('0' + ((c >> 6) & 7)));
      put(static_cast<unsigned char>('0' + ((c >> 3) & 7)));
      put(static_cast<unsigned char>('0' + (c & 7)));
    }
  }
  return n;
}

bool InsideStringLiteral(const unsigned char* code, size_t length) {
  size_t depth = 0;
  bool comment = false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = code[i];
    if (comment) {
      if (c == '\n' || c == '\r' || c == '\f') comment = false;
    } else if (depth > 0) {
      // Skipping the escaped byte keeps "\)" from closing the literal: "(a\)" ends at depth 1, so
      // true; "%" inside a literal is plain text.
      if (c == '\\') {
        ++i;  // the escaped byte
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    } else if (c == '(') {
      depth = 1;
    } else if (c == '%') {
      comment = true;
    }
  }
  return depth > 0;
}

}  // namespace pstext
