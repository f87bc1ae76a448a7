// String helpers of the job-notes plug-in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/corefoundation.h"

// A new text of count copies of fill followed by a terminating zero,
// allocated with malloc (the caller frees it); null when memory runs out.
// The pane's masks are ten bullets: 0xA5 in the Mac OS Roman encoding.
char* newInitalizedCString(unsigned long count, char fill);

// True when no run of consecutive decimal digits in text is longer than
// count; any other character ends a run. Null counts as "".
bool validateRangeValues(const char* text, int count);

// Lengths in characters (code points), as the notes' length rules count
// them: a surrogate pair is one character, as is a lone surrogate.
uint32_t characterCount(const UniChar* units, size_t count);
// Of the units of text within range.
uint32_t characterCount(CFStringRef text, CFRange range);
// Of UTF-8 text (null counts as "").
uint32_t characterCount(const char* utf8);
