#include "JobNoteStrings.h"

#include <cstdlib>
#include <cstring>

char* newInitalizedCString(unsigned long count, char fill) {
  auto* text = static_cast<char*>(std::malloc(count + 1));
  if (!text) return nullptr;
  std::memset(text, fill, count);
  text[count] = '\0';
  return text;
}

bool validateRangeValues(const char* text, int count) {
  int run = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    run = (*p >= '0' && *p <= '9') ? run + 1 : 0;
    if (run > count) return false;
  }
  return true;
}
