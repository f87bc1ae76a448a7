// Opening a file that is to be read, without blocking: a FIFO or a device at
// the path must not hang the process before its type is known.
#pragma once

namespace platform_files {

// Opens path with the open(2) flags given, O_NONBLOCK and O_CLOEXEC added
// (O_NONBLOCK has no effect on a regular file): the descriptor, or -1 with
// errno set; *notRegular tells a path that opened but is no regular file
// (then closed again).
int OpenRegularFile(const char* path, int flags, bool* notRegular);

// True for an absolute path whose every component is a plain name (none
// empty, "." or ".."): opened without crossing a symbolic link, it is the
// file's real path as realpath would give it.
bool IsPlainAbsolutePath(const char* path);

// The same as OpenRegularFile, but fails when resolving path meets a
// symbolic link, the last component included (ELOOP), or when the system
// cannot open so (ENOSYS on kernels before 5.6, or where it is filtered).
int OpenRegularFileWithoutLinks(const char* path, int flags, bool* notRegular);

}  // namespace platform_files
