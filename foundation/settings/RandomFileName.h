// Names and creates the temporary files that hand PostScript to the print
// pipeline.
#pragma once

#include "platform/corefoundation.h"

// Creates a new empty file in the temporary folder ($TMPDIR when it names a
// directory, else /tmp), exclusively and readable only by the user (0600),
// never through a symbolic link. Its name is the last component of prefix
// (nothing when prefix is null) followed by an unpredictable decimal number.
// When out is given (1024 bytes) it receives the file's path. Returns the
// path as a new string that the caller releases, or null when no file could
// be made.
CFStringRef CreateRandomFileName(const char* prefix, char* out);
