#include "base/Conversions.h"

#include <cstring>

unsigned char* ctoPStr(const char* text, unsigned char* out) {
  size_t length = text ? std::strlen(text) : 0;
  if (length > 255) length = 255;
  // Bytes first, length byte last: text and out may be one buffer.
  if (length) std::memmove(out + 1, text, length);
  out[0] = static_cast<unsigned char>(length);
  return out;
}

char* ptoCStr(const unsigned char* in, char* out) {
  size_t length = in[0];
  std::memmove(out, in + 1, length);  // in and out may be one buffer
  out[length] = '\0';
  return out;
}

char* num2String(int32_t value, char* out) {
  // Work in 64 bits so that the most negative value has a magnitude.
  int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
  char digits[12];
  size_t count = 0;
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  char* p = out;
  if (value < 0) *p++ = '-';
  while (count) *p++ = digits[--count];
  *p = '\0';
  return out;
}
