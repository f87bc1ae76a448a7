#include "settings/RandomFileName.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/system/files.h"

namespace {

constexpr size_t kPathRoom = 1024;  // the caller's buffer, terminator included
constexpr int kAttempts = 100;

bool RandomNumber(uint64_t& number) {
  return getrandom(&number, sizeof number, 0) == ssize_t(sizeof number);
}

bool TemporaryFolder(char* path, UInt32 room) {
  FSRef folder;
  return FSFindFolder(kOnSystemDisk, kTemporaryFolderType, false, &folder) == noErr &&
         FSRefMakePath(&folder, reinterpret_cast<UInt8*>(path), room) == noErr;
}

}  // namespace

CFStringRef CreateRandomFileName(const char* prefix, char* out) {
  const char* stem = "";
  if (prefix) {
    const char* slash = std::strrchr(prefix, '/');
    stem = slash ? slash + 1 : prefix;
  }
  char folder[kPathRoom];
  if (!TemporaryFolder(folder, sizeof folder)) return nullptr;
  const char* separator = std::strcmp(folder, "/") == 0 ? "" : "/";

  char path[kPathRoom];
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t number;
    if (!RandomNumber(number)) return nullptr;
    int length = std::snprintf(path, sizeof path, "%s%s%s%" PRIu64, folder, separator, stem, number);
    if (length < 0 || size_t(length) >= sizeof path) return nullptr;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    close(fd);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    if (!name) {
      unlink(path);
      return nullptr;
    }
    if (out) std::memcpy(out, path, size_t(length) + 1);
    return name;
  }
  return nullptr;
}
