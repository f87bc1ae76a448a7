// Small text helpers of the colour plug-in. Texts that reach a caller's
// buffer may come from the print server, so every copy takes the buffer's
// size.
#pragma once

#include <cstddef>
#include <cstdint>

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

// A new string with the localized text of key from the plug-in bundle's
// default strings table (the key itself when the table lacks it); null
// without a bundle or a key. The caller releases it.
CFStringRef CopyLocalizedString(const char* key);

// Texts of the strings tables used as formats. A format is used only when
// it has exactly one placeholder and that placeholder is of the kind the
// argument needs: "%@" or "%s" for a text, "%d", "%i", "%u", "%ld", "%li"
// or "%lu" for a number; "%%" stands for "%" and is no placeholder. A
// format that fails the check (or none) gives way to the fallback, a
// built-in format that passes it. The argument is put in as it is: it is
// never read as a format. New strings the caller releases; null only when
// the fallback fails too.
CFStringRef FormatWithText(CFStringRef format, const char* fallback, CFStringRef argument);
CFStringRef FormatWithNumber(CFStringRef format, const char* fallback, uint32_t number);

}  // namespace pigmora
