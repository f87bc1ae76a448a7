#include "client/api/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct Key {
  const char* name;
  int meltrin_settings::*field;
  long least;
  long most;
};
constexpr Key kKeys[] = {
    {"nb threads", &meltrin_settings::nb_threads, 0, 64},
    {"nb worker timeout", &meltrin_settings::nb_worker_timeout, 0, 86400},
    {"port", &meltrin_settings::port, 1, 65535},
};

// A value as "%d" reads it: blanks, a sign, digits up to the first other
// character. False when there are no digits.
bool readNumber(const char* text, long* value) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  *value = errno == ERANGE ? (v < 0 ? LONG_MIN : LONG_MAX) : v;
  return true;
}

// One line with its end of line; 0, -2 (no "="), or -3.
int applyLine(char* line, meltrin_settings* settings) {
  char* equals = std::strchr(line, '=');
  if (equals == nullptr) return -2;
  *equals = '\0';
  char* value = equals + 1;
  value[std::strcspn(value, "\r\n")] = '\0';
  for (const Key& key : kKeys) {
    if (std::strcmp(line, key.name) != 0) continue;
    long v = 0;
    if (!readNumber(value, &v)) {
      std::fprintf(stderr, "meltrin.conf: %s: not a number; keeping %d\n", key.name, settings->*key.field);
      return -3;
    }
    if (v < key.least || v > key.most) {
      std::fprintf(stderr, "meltrin.conf: %s: %ld is outside %ld to %ld; keeping %d\n", key.name, v, key.least,
                   key.most, settings->*key.field);
      return -3;
    }
    settings->*key.field = static_cast<int>(v);
    return 0;
  }
  return 0;  // other keys are ignored
}

}  // namespace

int hc_read_stream(FILE* stream, meltrin_settings* settings) {
  char line[MELTRIN_CONF_LINE + 1];
  int result = 0;
  while (std::fgets(line, sizeof line, stream) != nullptr) {
    if (line[0] == '#' || line[0] == '\r' || line[0] == '\n') continue;
    int r = applyLine(line, settings);
    if (r == -2) return -2;
    if (r != 0) result = r;
  }
  return result;
}

int hc_read(const char* path, meltrin_settings* settings) {
  // Opened without blocking: a FIFO or a device at the path must not hang
  // the first call of the process. Only a regular file is read.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  int flags = fcntl(fd, F_GETFL);
  FILE* f = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    f = fdopen(fd, "r");
  }
  if (f == nullptr) {
    close(fd);
    return -1;
  }
  int r = hc_read_stream(f, settings);
  std::fclose(f);
  return r;
}
