// CFURL: file URLs over absolute POSIX paths.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "cf/string_object.h"
#include "cf/url_object.h"
#include "platform/cf/number.h"
#include "platform/system/files.h"
#include "system/open_regular.h"

// The one key the write properties accept; its value is the file's permission bits.
const CFStringRef kCFURLFilePOSIXMode = CFSTR("kCFURLFilePOSIXMode");

struct CFURLObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kURL;
  CFURLObject(std::string p, bool dir) : Object(kType), path(std::move(p)), isDirectory(dir) {}
  bool equals(const Object& other) const override {
    auto& o = static_cast<const CFURLObject&>(other);
    return path == o.path && isDirectory == o.isDirectory;
  }
  // Uses the path alone; equal objects share a path, so they hash alike.
  CFHashCode hash() const override { return std::hash<std::string>()(path); }
  const std::string path;  // absolute, no trailing '/' except for the root
  const bool isDirectory;
};

namespace cf::url {
namespace {

// readFile refuses files larger than this, 256 MiB.
constexpr off_t kMaxFileSize = off_t(256) << 20;

// A relative path is put after the working directory, runs of '/' become one and trailing '/' are
// dropped except for the root, so "a//b/" in /w gives "/w/a/b"; "." and ".." stay as they are.
std::string normalise(const std::string& raw) {
  std::string path;
  if (raw.empty() || raw[0] != '/') {
    char cwd[4096];
    // An empty result on getcwd failure, which fromPath turns into null.
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    path = cwd;
    path += '/';
  }
  path += raw;
  std::string out;
  for (char c : path)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

CFURLRef fromPath(const std::string& raw, bool isDirectory) {
  if (raw.empty()) return nullptr;
  std::string path = normalise(raw);
  if (path.empty()) return nullptr;
  return make<CFURLObject>(std::move(path), isDirectory);
}

std::string path(CFURLRef url) {
  auto* object = as<CFURLObject>(url);
  return object ? object->path : std::string();
}

CFURLRef append(CFURLRef base, const std::string& relative, bool isDirectory) {
  auto* object = as<CFURLObject>(base);
  if (!object || relative.empty()) return nullptr;
  // The joining '/' is collapsed by normalise, so appending to the root gives "/name", not
  // "//name".
  return fromPath(object->path + "/" + relative, isDirectory);
}

SInt32 readFile(const std::string& path, CFDataRef* data) {
  bool notRegular = false;
  int fd = platform_files::OpenRegularFile(path.c_str(), O_RDONLY, &notRegular);
  // A missing file or a missing directory on the path is not found; anything else, including a
  // path that is not a regular file, is an access violation.
  if (fd < 0) return !notRegular && (errno == ENOENT || errno == ENOTDIR) ? kCFURLResourceNotFoundError
                                                                          : kCFURLResourceAccessViolationError;
  struct stat info;
  SInt32 status = 0;
  CFMutableDataRef bytes = nullptr;
  if (fstat(fd, &info) != 0) {
    status = kCFURLResourceAccessViolationError;
  } else if (info.st_size > kMaxFileSize) {
    status = kCFURLImproperArgumentsError;
  } else if (!(bytes = CFDataCreateMutable(nullptr, 0))) {
    status = kCFURLUnknownError;
  } else {
    // The data is sized first and filled in place; short reads loop, and reads interrupted by a
    // signal are retried.
    CFDataSetLength(bytes, CFIndex(info.st_size));
    size_t done = 0;
    while (done < size_t(info.st_size)) {
      ssize_t n = read(fd, CFDataGetMutableBytePtr(bytes) + done, size_t(info.st_size) - done);
      if (n < 0 && errno == EINTR) continue;
      // End of file or an error before st_size bytes leaves done short.
      if (n <= 0) break;
      done += size_t(n);
    }
    if (done != size_t(info.st_size)) status = kCFURLUnknownError;  // the file changed under us
  }
  close(fd);
  if (status != 0) {
    // On failure the data is released and *data is not written.
    if (bytes) CFRelease(bytes);
    return status;
  }
  *data = bytes;
  return 0;
}

namespace {

// Loops over partial writes and retries after EINTR; a write of 0 bytes counts as failure.
bool writeAll(int fd, const UInt8* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// A new file beside path, made exclusively (never through a link) with the
// given mode, which the process's umask narrows as for any file it creates.
int createBeside(const std::string& path, mode_t mode, std::string& temp) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8];
    // Eight random bytes each pick one of the 62 letters, giving a name such as path plus
    // ".k3Xa9QbZ".
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
    temp = path + ".";
    for (unsigned char r : random) temp += kLetters[r % (sizeof kLetters - 1)];
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name clash leads to another try, up to 100; success or any other error returns at
    // once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes to a temporary file beside the target, then renames it over the
// target: readers see the old file or the new one, never a part. The file
// gets `mode` when one is given (less the umask); otherwise a file replaced
// keeps its mode and a new one is made 0666 less the umask, as any program
// creates a file.
SInt32 writeFileAtomically(const std::string& path, CFDataRef data, std::optional<mode_t> mode) {
  struct stat existing;
  // The old mode is read only when no mode was asked for and the target already exists.
  const bool replacing = !mode && stat(path.c_str(), &existing) == 0;
  std::string temp;
  int fd = createBeside(path, mode.value_or(0666), temp);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kCFURLResourceNotFoundError
                                                          : kCFURLResourceAccessViolationError;
  // fchmod is not narrowed by the umask, so a replaced file gets its old permission bits exactly;
  // fsync runs so the data is on disk before the rename makes it visible.
  bool ok = (!replacing || fchmod(fd, existing.st_mode & 07777) == 0) &&
            writeAll(fd, CFDataGetBytePtr(data), size_t(CFDataGetLength(data))) && fsync(fd) == 0;
  // close always runs, and its failure fails the write too.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return 0;
  // On any failure the temporary file is removed and the target is left as it was.
  unlink(temp.c_str());
  return kCFURLUnknownError;
}

// The file mode the properties ask for (none when they ask for nothing):
// 0, or the status for a key or a value not understood.
SInt32 requestedMode(CFDictionaryRef properties, std::optional<mode_t>& mode) {
  mode.reset();
  if (!properties) return 0;
  // The dictionary must hold exactly one entry, and that entry must be kCFURLFilePOSIXMode.
  if (CFGetTypeID(properties) != CFDictionaryGetTypeID() || CFDictionaryGetCount(properties) != 1)
    return kCFURLUnknownPropertyKeyError;
  CFTypeRef value = CFDictionaryGetValue(properties, kCFURLFilePOSIXMode);
  if (!value) return kCFURLUnknownPropertyKeyError;
  SInt32 number = -1;
  // The value must be a CFNumber readable as SInt32 within 0 to 07777, for example 0644.
  if (CFGetTypeID(value) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number) || number < 0 ||
      number > 07777)
    return kCFURLImproperArgumentsError;
  mode = mode_t(number);
  return 0;
}

}  // namespace
}  // namespace cf::url

extern "C" {

CFTypeID CFURLGetTypeID(void) { return cf::kURL; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle style,
                                       Boolean isDirectory) {
  if (style != kCFURLPOSIXPathStyle || !cf::as<CFStringObject>(filePath)) return nullptr;
  return cf::url::fromPath(cf::str::toUTF8(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
  if (!buffer || bufLen <= 0) return nullptr;
  std::string raw(reinterpret_cast<const char*>(buffer), size_t(bufLen));
  raw.resize(std::strlen(raw.c_str()));  // stop at a NUL
  return cf::url::fromPath(raw, isDirectory);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory) {
  std::string component = cf::str::toUTF8(pathComponent);
  // A component holding '/' is refused; an empty one is refused by append.
  if (component.find('/') != std::string::npos) return nullptr;
  return cf::url::append(url, component, isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  auto* object = cf::as<CFURLObject>(url);
  if (!object) return nullptr;
  size_t slash = object->path.rfind('/');
  // The parent is always marked a directory; for "/a/b" it is "/a", and for "/a" or "/" the slash
  // is at 0 and it is "/".
  return cf::url::fromPath(slash == 0 ? "/" : object->path.substr(0, slash), true);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  auto* object = cf::as<CFURLObject>(url);
  if (!object) return nullptr;
  // The root's last component is "/" itself.
  if (object->path == "/") return cf::str::fromUTF8("/");
  return cf::str::fromUTF8(object->path.substr(object->path.rfind('/') + 1));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle style) {
  auto* object = cf::as<CFURLObject>(anURL);
  if (!object || style != kCFURLPOSIXPathStyle) return nullptr;
  return cf::str::fromUTF8(object->path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  auto* object = cf::as<CFURLObject>(url);
  // Needs room for the path plus its NUL.
  if (!object || !buffer || maxBufLen <= 0 || object->path.size() + 1 > size_t(maxBufLen))
    return false;
  std::memcpy(buffer, object->path.c_str(), object->path.size() + 1);
  return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  auto* object = cf::as<CFURLObject>(anURL);
  return object && object->isDirectory;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  auto* object = cf::as<CFURLObject>(url);
  if (!object || !fsRef) return false;
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(object->path.c_str()), fsRef, nullptr) == noErr;
}

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url,
                                                 CFDataRef* resourceData, CFDictionaryRef* properties,
                                                 CFArrayRef desiredProperties, SInt32* errorCode) {
  SInt32 status = kCFURLImproperArgumentsError;
  // Reading properties is not supported: asking for any fails before the file is touched.
  if (properties || desiredProperties) status = kCFURLUnknownPropertyKeyError;
  else if (cf::as<CFURLObject>(url) && resourceData)
    status = cf::url::readFile(cf::url::path(url), resourceData);
  if (errorCode) *errorCode = status;
  return status == 0;
}

Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                              CFDictionaryRef propertiesToWrite, SInt32* errorCode) {
  std::optional<mode_t> mode;
  SInt32 status = cf::url::requestedMode(propertiesToWrite, mode);
  if (status == 0) {
    // The properties are checked first, so a bad request fails before any file is created.
    status = cf::as<CFURLObject>(url) && CFGetTypeID(dataToWrite) == CFDataGetTypeID()
                 ? cf::url::writeFileAtomically(cf::url::path(url), dataToWrite, mode)
                 : kCFURLImproperArgumentsError;
  }
  if (errorCode) *errorCode = status;
  return status == 0;
}

}  // extern "C"
