#include "system/open_regular.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform_files {

namespace {

// Keeps fd when it is a regular file; otherwise closes it and tells so.
int KeepIfRegular(int fd, bool* notRegular) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    int saved = errno;
    *notRegular = true;
    close(fd);
    errno = saved;
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file's reads and
  // writes, and taking it off would cost two more system calls per open.
  return fd;
}

}  // namespace

int OpenRegularFile(const char* path, int flags, bool* notRegular) {
  *notRegular = false;
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  return KeepIfRegular(fd, notRegular);
}

bool IsPlainAbsolutePath(const char* path) {
  if (!path || path[0] != '/') return false;
  for (const char* p = path; *p;) {
    // p stands on the slash that opens a component.
    const char* name = p + 1;
    const char* end = name;
    while (*end && *end != '/') ++end;
    const long length = end - name;
    if (length == 0 || (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))) return false;
    p = end;
  }
  return true;
}

int OpenRegularFileWithoutLinks(const char* path, int flags, bool* notRegular) {
  *notRegular = false;
  open_how how{};
  how.flags = uint64_t(flags | O_NONBLOCK | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS;
  int fd = int(syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
  if (fd < 0) return -1;
  return KeepIfRegular(fd, notRegular);
}

}  // namespace platform_files
