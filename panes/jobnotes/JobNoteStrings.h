// String helpers of the job-notes plug-in.
#pragma once

// A new text of count copies of fill followed by a terminating zero,
// allocated with malloc (the caller frees it); null when memory runs out.
// The pane's masks are ten bullets: 0xA5 in the Mac OS Roman encoding.
char* newInitalizedCString(unsigned long count, char fill);

// True when no run of consecutive decimal digits in text is longer than
// count; any other character ends a run. Null counts as "".
bool validateRangeValues(const char* text, int count);
