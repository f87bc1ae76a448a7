// Conversions between C strings, length-prefixed (Pascal) strings, numbers
// and platform strings, and text made safe for a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/corefoundation.h"

// Writes a length byte and the text's bytes into out (256 bytes); a text
// longer than 255 bytes is cut to its first 255. Null counts as "". text may
// be out itself. Returns out.
unsigned char* ctoPStr(const char* text, unsigned char* out);
// Copies the length byte's count of bytes and a NUL into out. Returns out.
char* ptoCStr(const unsigned char* in, char* out);
// The value in decimal ASCII with a leading '-' when negative, NUL-terminated;
// out holds at least 12 bytes. Returns out.
char* num2String(int32_t value, char* out);

// A new string of the length bytes at text in the encoding. Bytes that are
// no text in it are read as Mac Roman, where every byte is a character; if
// even that conversion fails, the ASCII bytes are kept and every other
// byte shows as U+FFFD. So a text is never lost for its encoding. Null only
// for a null text or when memory runs out; the caller releases it.
CFStringRef CreateStringWithFallback(const char* text, CFIndex length, CFStringEncoding encoding);

// The UTF-8 text fit for a line of a terminal: every control character
// (C0, DEL and C1) as \xNN (C1 as \u00NN) and the backslash doubled, so
// that no text from outside moves the cursor, rings the bell or sends the
// terminal a command.
std::string EscapeControlCharacters(std::string_view utf8);
