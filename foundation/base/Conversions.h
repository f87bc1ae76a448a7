// Conversions between C strings, length-prefixed (Pascal) strings and numbers.
#pragma once

#include <cstdint>

// Writes a length byte and the text's bytes into out (256 bytes); a text
// longer than 255 bytes is cut to its first 255. Null counts as "". text may
// be out itself. Returns out.
unsigned char* ctoPStr(const char* text, unsigned char* out);
// Copies the length byte's count of bytes and a NUL into out. Returns out.
char* ptoCStr(const unsigned char* in, char* out);
// The value in decimal ASCII with a leading '-' when negative, NUL-terminated;
// out holds at least 12 bytes. Returns out.
char* num2String(int32_t value, char* out);
