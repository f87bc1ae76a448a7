// Names and creates the temporary files that hand PostScript to the print
// pipeline.
#pragma once

#include "platform/corefoundation.h"

// Creates a new empty file in the temporary folder (FSFindFolder's: $TMPDIR
// when it is the user's own or sticky, else /tmp), exclusively and readable
// only by the user (0600), never through a symbolic link. Its name is the
// last component of prefix (nothing when prefix is null) followed by an
// unpredictable decimal number. When out is given (1024 bytes) it receives
// the file's path. Returns the path as a new string that the caller
// releases, or null when no file could be made.
CFStringRef CreateRandomFileName(const char* prefix, char* out);

// The same, leaving the new file open for writing: its descriptor (the
// caller closes it) and its path as a new string in *name (the caller
// releases it); -1 when no file could be made. Whoever writes the file
// through this descriptor writes exactly the file that was made.
int CreateRandomFile(const char* prefix, char* out, CFStringRef* name);
