// Hexadecimal runs in PPD texts: "<E9>" stands for the byte 0xE9, and a run
// may hold several bytes ("<4341>"), with blanks, tabs and line breaks between
// its digits.
#pragma once

#include <cstddef>

// Decodes the runs of the first length bytes of in (up to a NUL) into out,
// which holds length + 1 bytes, and terminates it. A malformed run (no
// closing '>', no digits, an odd number of digits, white space right before
// the '>', or any other character inside) is not decoded: its '<' is kept as
// text and *malformed (when given) is set. Returns the bytes written,
// terminator included; never more than length + 1.
size_t DehexBufferFill(const char* in, size_t length, char* out, bool* malformed);
