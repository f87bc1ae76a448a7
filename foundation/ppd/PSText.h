// Placing text into PostScript safely. Text in a comment line must not end
// the line early (a note holding a line break would otherwise add lines of
// its own to the job); text substituted inside a string literal "( ... )"
// must not end the literal.
//
// Each writer takes an output pointer that may be null: then it only counts,
// so the size protocol's two calls give the same count.
#pragma once

#include <cstddef>

#include "platform/system/textencoding.h"

namespace pstext {

// The longest line a PostScript comment may be, without its line end.
inline constexpr size_t kMaxCommentLine = 255;

// Writes text with every control character (below 0x20, and 0x7F) replaced
// by a space; returns its length. Null counts as "".
size_t WriteCommentText(unsigned char* out, const char* text);

// Writes the feature comment "%%BeginFeature: " keyword " " option and
// "\n", the keyword and the option as WriteCommentText writes them. A line
// longer than kMaxCommentLine bytes is cut there, at a character boundary
// of encoding (the option's). Null counts as "". Returns its length.
size_t WriteBeginFeature(unsigned char* out, const char* keyword, const char* option, TextEncoding encoding);

// Writes text escaped for a PostScript string literal: "\", "(" and ")"
// get a backslash; bytes outside 0x20..0x7E become \ddd (octal). Returns
// the escaped length. Null counts as "".
size_t WriteEscaped(unsigned char* out, const char* text);

// Whether the position after the first length bytes of code lies inside a
// string literal: parentheses nest, a backslash in a literal escapes the
// next byte, and "%" outside a literal starts a comment up to the line end.
bool InsideStringLiteral(const unsigned char* code, size_t length);

// Writes length bytes (nothing when out is null); returns length.
size_t WriteBytes(unsigned char* out, const void* bytes, size_t length);

}  // namespace pstext
