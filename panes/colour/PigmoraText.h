// Small text helpers of the colour plug-in. Texts that reach a caller's
// buffer may come from the print server, so every copy takes the buffer's
// size.
#pragma once

#include <cstddef>

#include "platform/corefoundation.h"

namespace pigmora {

// Copies text (null counts as "") into out, cut to size - 1 bytes, and
// terminates it; nothing for a null out or a size of 0. Returns out.
char* CopyInto(char* out, size_t size, const char* text);

// A new platform string of text in the application's text encoding; null
// for no text or one that does not convert. The caller releases it.
CFStringRef CreateString(const char* text);

// True when text ends with suffix and is longer than it.
bool EndsWith(const char* text, const char* suffix);

// Case-insensitive ASCII comparison; null matches nothing.
bool EqualNoCase(const char* a, const char* b);

}  // namespace pigmora
