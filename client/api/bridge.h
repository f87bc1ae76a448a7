// The optional bridge library "libmeltrin_bridge.dylib", through which the
// client reaches servers it cannot reach directly. It exports, for an
// operation X, "NEW_BRIDGE_X" taking X's own arguments and returning a
// client result code.
//
// It is searched on first need in the working directory, then in each
// directory of DYLD_LIBRARY_PATH, LD_LIBRARY_PATH, /usr/lib and /lib (the
// environment is ignored in set-user-id programs). A path is loaded only
// when, walking it from the root and following its links, every folder on
// the way is owned by root or by the process's user and writable by nobody
// else unless sticky, every link is owned by root or the user, and the file
// it ends at is a regular file owned by root or the user and writable by
// nobody else; that very file is then loaded, through the descriptor the
// check opened. Others are passed over with a line on standard error. Once
// loaded it stays loaded for the process.
#pragma once

inline constexpr char kMeltrinBridgeLibrary[] = "libmeltrin_bridge.dylib";
inline constexpr char kMeltrinBridgePrefix[] = "NEW_BRIDGE_";

// The library's function of that name (or with a leading underscore), or
// null when there is no library or no such function. Any thread.
void* meltrin_new_bridge_lookup(const char* symbol);

// Whether a path may be loaded as the bridge library (see above).
bool meltrin_bridge_file_trusted(const char* path);
