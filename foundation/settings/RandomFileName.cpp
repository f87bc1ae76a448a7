/*
 * Creates uniquely named temporary files. A path is built from FSFindFolder's temporary folder,
 * the last component of prefix and a 64-bit number from getrandom. Opening it with O_CREAT|O_EXCL
 * claims it. A name already taken is retried with a new number up to kAttempts times; any other
 * failure gives -1. CreateRandomFileName is CreateRandomFile with the descriptor closed.
 */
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

int CreateRandomFile(const char* prefix, char* out, CFStringRef* name) {
  *name = nullptr;
  const char* stem = "";
  if (prefix) {
    const char* slash = std::strrchr(prefix, '/');
    stem = slash ? slash + 1 : prefix;
  }
  char folder[kPathRoom];
  if (!TemporaryFolder(folder, sizeof folder)) return -1;
  // A root folder already ends in a slash, so none is added: "/" gives "/stem123" rather than
  // "//stem123".
  const char* separator = std::strcmp(folder, "/") == 0 ? "" : "/";

  char path[kPathRoom];
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t number;
    if (!RandomNumber(number)) return -1;
    int length = std::snprintf(path, sizeof path, "%s%s%s%" PRIu64, folder, separator, stem, number);
    // A path too long for the buffer would be truncated by snprintf, so it fails here instead of
    // opening a different file.
    if (length < 0 || size_t(length) >= sizeof path) return -1;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a collision is retried. With O_EXCL, an existing symbolic link at the name also gives
      // EEXIST and is not followed.
      if (errno == EEXIST) continue;
      return -1;
    }
    *name = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    // Without the string the caller could not learn the path, so the file just made is removed.
    if (!*name) {
      close(fd);
      unlink(path);
      return -1;
    }
    // Copies length plus one to include the terminator; length is below kPathRoom, the caller's
    // 1024 bytes.
    if (out) std::memcpy(out, path, size_t(length) + 1);
    return fd;
  }
  return -1;
}

CFStringRef CreateRandomFileName(const char* prefix, char* out) {
  CFStringRef name = nullptr;
  int fd = CreateRandomFile(prefix, out, &name);
  // Only the name is wanted here; the empty file stays in place.
  if (fd >= 0) close(fd);
  return name;
}
