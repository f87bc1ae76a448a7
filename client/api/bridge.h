// The optional bridge library "libmeltrin_bridge.dylib", through which the
// client reaches servers it cannot reach directly. It exports, for an
// operation X, "NEW_BRIDGE_X" taking X's own arguments and returning a
// client result code.
//
// It is searched on first need in the working directory, then in each
// directory of DYLD_LIBRARY_PATH, LD_LIBRARY_PATH, /usr/lib and /lib (the
// environment is ignored in set-user-id programs). A file is loaded only
// when it is a regular file owned by root or by the process's user and not
// writable by group or others; others are passed over with a line on
// standard error. Once loaded it stays loaded for the process.
#pragma once

inline constexpr char kMeltrinBridgeLibrary[] = "libmeltrin_bridge.dylib";
inline constexpr char kMeltrinBridgePrefix[] = "NEW_BRIDGE_";

// The library's function of that name (or with a leading underscore), or
// null when there is no library or no such function. Any thread.
void* meltrin_new_bridge_lookup(const char* symbol);

// Whether a file may be loaded as the bridge library (see above).
bool meltrin_bridge_file_trusted(const char* path);
