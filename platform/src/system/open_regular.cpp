#include "system/open_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform_files {

int OpenRegularFile(const char* path, int flags, bool* notRegular) {
  *notRegular = false;
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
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

}  // namespace platform_files
