#include "client/api/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

struct TextKey {
  const char* name;
  std::string meltrin_settings::*field;
};
constexpr TextKey kTextKeys[] = {
    {"fallback user", &meltrin_settings::fallback_user},
    {"fallback password", &meltrin_settings::fallback_password},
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
  for (const TextKey& key : kTextKeys) {
    if (std::strcmp(line, key.name) == 0) {
      settings->*key.field = value;
      return 0;
    }
  }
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

// The lines of text as fgets reads them into a buffer of
// MELTRIN_CONF_LINE + 1 bytes: a longer line comes in pieces.
int parseText(const std::string& text, meltrin_settings* settings) {
  char line[MELTRIN_CONF_LINE + 1];
  int result = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    size_t length = (end == std::string::npos ? text.size() : end + 1) - at;
    if (length > MELTRIN_CONF_LINE) length = MELTRIN_CONF_LINE;
    text.copy(line, length, at);
    line[length] = '\0';
    at += length;
    if (line[0] == '#' || line[0] == '\r' || line[0] == '\n') continue;
    int r = applyLine(line, settings);
    if (r == -2) return -2;
    if (r != 0) result = r;
  }
  return result;
}

// At most MELTRIN_CONF_BYTES of the stream.
std::string readStream(FILE* stream) {
  std::string text(MELTRIN_CONF_BYTES, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), stream));
  return text;
}

// The text of the file at path: 0, or -1 when there is no regular file.
int readFile(const char* path, std::string* text) {
  // Opened without blocking: a FIFO or a device at the path must not hang
  // the caller. Only a regular file is read.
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
  *text = readStream(f);
  std::fclose(f);
  return 0;
}

}  // namespace

int hc_read_stream(FILE* stream, meltrin_settings* settings) { return parseText(readStream(stream), settings); }

int hc_read(const char* path, meltrin_settings* settings) {
  std::string text;
  if (readFile(path, &text) != 0) return -1;
  return parseText(text, settings);
}

meltrin_settings meltrin_configured_settings() {
  // Never destroyed: a worker may still connect while the process exits.
  struct Read {
    std::mutex mutex;
    bool done = false;      // guarded by mutex, as the rest
    bool present = false;
    std::string text;
    meltrin_settings settings;
  };
  static Read* const last = new Read;
  std::string text;
  const bool present = readFile(kMeltrinConfigPath, &text) == 0;
  std::lock_guard<std::mutex> held(last->mutex);
  if (!last->done || present != last->present || text != last->text) {
    last->settings = meltrin_settings{};
    if (present) parseText(text, &last->settings);
    last->done = true;
    last->present = present;
    last->text = std::move(text);
  }
  return last->settings;
}
