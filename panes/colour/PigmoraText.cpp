#include "PigmoraText.h"

#include <strings.h>

#include <cstring>

namespace pigmora {

char* CopyInto(char* out, size_t size, const char* text) {
  if (!out || size == 0) return out;
  const size_t length = text ? std::strlen(text) : 0;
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
  return length > tail && std::strcmp(text + length - tail, suffix) == 0;
}

bool EqualNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace pigmora
