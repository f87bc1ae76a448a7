/*
 * Maps classic file manager calls onto POSIX paths and descriptors. Every path named is interned
 * in a process-wide NodeTable that hands out stable numeric ids. An FSRef carries such an id plus
 * a marker, and an FSSpec carries its parent's id plus a leaf name, so converting between
 * references, specifications and paths always goes through that table. Open data forks live in a
 * ForkTable that turns descriptors into small reference numbers, which FSRead, FSWrite and FSClose
 * look up. System errno values become OSErr codes through FromErrno, and forks are opened through
 * the open_regular helpers so that only regular files are accepted.
 */
#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/open_regular.h"

namespace {

// Volume reference number written into every spec and catalog record made here; one volume covers
// the whole filesystem.
constexpr SInt16 kVolume = -1;
// Fixed ids for the root's parent and the root; neither is stored in the table, and PathOf rejects
// the parent id.
constexpr UInt32 kRootParentID = 1;
constexpr UInt32 kRootID = 2;
// Intern hands out ids from here upward; ids below it other than kRootID are never issued, so
// PathOf rejects them.
constexpr UInt32 kFirstID = 16;
constexpr UInt32 kRefMagic = 0x46535266;  // marks a reference made here
// Longest leaf kept as is in an FSSpec name; FillSpec replaces a longer leaf with '#' and the node
// id in hex, which SpecPath maps back.
constexpr size_t kMaxSpecName = 63;

// Process-wide ids of the paths named so far. Entries are never removed, so
// an id stays valid for the life of the process.
class NodeTable {
 public:
  // 0 when no memory is left.
  UInt32 Intern(const std::string& path) {
    // The root never enters the table, so its id stays fixed and needs no lock.
    if (path == "/") return kRootID;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      auto it = ids_.find(path);
      if (it != ids_.end()) return it->second;
      paths_.push_back(path);
      // Ids follow insertion order: the n-th new path, counting from 0, gets kFirstID + n (the
      // third distinct path gets 18), which lets PathOf index paths_ directly.
      UInt32 id = kFirstID + UInt32(paths_.size() - 1);
      ids_.emplace(path, id);
      return id;
    } catch (const std::bad_alloc&) {
      // 0 is never a valid id, since ids start at kFirstID, so callers read it as out of memory.
      return 0;
    }
  }

  bool PathOf(UInt32 id, std::string& path) {
    if (id == kRootID) {
      path.assign(1, '/');
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // After the lower bound is checked, the unsigned difference is the vector index; ids 0, 1 and
    // 3 to 15 fail here.
    if (id < kFirstID || id - kFirstID >= paths_.size()) return false;
    path = paths_[id - kFirstID];
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::unordered_map<std::string, UInt32> ids_;
};

NodeTable& Nodes() {
  // Never deleted, so calls made during static destruction still find the table.
  static NodeTable* table = new NodeTable;  // lives until the process ends
  return *table;
}

// Open data forks by reference number (index + 1).
class ForkTable {
 public:
  // Reuses the lowest freed slot first, so with slots 1 and 2 open and 1 closed, the next Add
  // returns 1 again.
  SInt16 Add(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i] < 0) {
        fds_[i] = fd;
        return SInt16(i + 1);
      }
    }
    // Reference numbers are SInt16, so the table stops at SHRT_MAX slots; 0 means no slot was
    // free.
    if (fds_.size() >= size_t(SHRT_MAX)) return 0;
    try {
      fds_.push_back(fd);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    // After push_back the new slot's number is the size, its index plus one.
    return SInt16(fds_.size());
  }

  int Find(SInt16 refNum) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Out-of-range numbers and freed slots both give -1, which callers report as fnOpnErr.
    if (refNum < 1 || size_t(refNum) > fds_.size()) return -1;
    return fds_[refNum - 1];
  }

  int Remove(SInt16 refNum) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refNum < 1 || size_t(refNum) > fds_.size()) return -1;
    int fd = fds_[refNum - 1];
    // Marks the slot free without shrinking the vector, so every other reference number keeps its
    // index.
    fds_[refNum - 1] = -1;
    return fd;
  }

 private:
  std::mutex mutex_;
  std::vector<int> fds_;
};

ForkTable& Forks() {
  static ForkTable* table = new ForkTable;
  return *table;
}

// Any errno not listed falls back to ioErr.
OSErr FromErrno(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case ENAMETOOLONG: return bdNamErr;
    case EEXIST: return dupFNErr;
    case ENOMEM: return memFullErr;
    case EISDIR: return notAFileErr;
    default: return ioErr;
  }
}

// Layout of hidden: the id first, the marker right after, the rest zero; RefID reads the same
// layout.
void MakeRef(UInt32 id, FSRef* ref) {
  std::memset(ref->hidden, 0, sizeof ref->hidden);
  std::memcpy(ref->hidden, &id, sizeof id);
  std::memcpy(ref->hidden + sizeof id, &kRefMagic, sizeof kRefMagic);
}

bool RefID(const FSRef* ref, UInt32& id) {
  if (!ref) return false;
  UInt32 magic;
  std::memcpy(&id, ref->hidden, sizeof id);
  std::memcpy(&magic, ref->hidden + sizeof id, sizeof magic);
  // A reference not made by MakeRef lacks the marker and is rejected, though id has already been
  // copied out.
  return magic == kRefMagic;
}

// Expects an absolute path other than "/": "/a" gives "/", "/a/b" gives "/a".
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The text after the last slash, e.g. "b" for "/a/b".
std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Join(const std::string& dir, const std::string& name) {
  // Avoids a double slash under the root: ("/", "x") gives "/x".
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The path a specification names. The file need not exist.
OSErr SpecPath(const FSSpec* spec, std::string& path) {
  if (!spec) return paramErr;
  std::string dir;
  // A negative parID cannot be a table id, and an unknown one means no such folder.
  if (spec->parID < 0 || !Nodes().PathOf(UInt32(spec->parID), dir)) return dirNFErr;
  // The name is a Pascal string whose first byte is its length.
  std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
  // Names that would leave the parent folder or cut the C string short are refused, so the result
  // always names an entry of dir itself.
  if (name.empty()) return fnfErr;
  if (name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return bdNamErr;
  }
  path = Join(dir, name);
  struct stat st;
  // A leading '#' is read as a mangled long name only when no entry by that literal name exists.
  if (name[0] == '#' && lstat(path.c_str(), &st) != 0) {
    // A long name given by its node id.
    char* end = nullptr;
    unsigned long id = std::strtoul(name.c_str() + 1, &end, 16);
    std::string full;
    // The id must be interned and its path must sit in the same folder, otherwise the literal name
    // stays; e.g. "#1A" under "/d" becomes the path of id 26 if that path's parent is "/d".
    if (*end == '\0' && id <= UINT32_MAX && Nodes().PathOf(UInt32(id), full) &&
        Parent(full) == dir) {
      path = full;
    }
  }
  return noErr;
}

OSErr FillSpec(const std::string& path, UInt32 id, FSSpec* spec) {
  // The root gets leaf "/" and, with no parent path, the parent id kRootParentID.
  std::string leaf = path == "/" ? "/" : Leaf(path);
  std::string parent = path == "/" ? "" : Parent(path);
  // Interning the parent here is what makes parID resolvable later through PathOf.
  UInt32 parentID = parent.empty() ? kRootParentID : Nodes().Intern(parent);
  if (parentID == 0) return memFullErr;
  if (leaf.size() > kMaxSpecName) {
    char mangled[16];
    // '#' plus the id in uppercase hex is at most nine characters, the form SpecPath decodes.
    std::snprintf(mangled, sizeof mangled, "#%X", id);
    leaf = mangled;
  }
  std::memset(spec, 0, sizeof *spec);
  spec->vRefNum = kVolume;
  spec->parID = SInt32(parentID);
  spec->name[0] = UInt8(leaf.size());
  std::memcpy(spec->name + 1, leaf.data(), leaf.size());
  return noErr;
}

// The absolute path, symbolic links resolved, of the file open on fd, as
// realpath would give it while the file is there; false when the system
// cannot tell.
bool ResolvedPath(int fd, std::string& path) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX + 1];
  ssize_t n = readlink(link, target, sizeof target);
  // readlink neither terminates nor reports truncation, so a result filling the buffer is treated
  // as unknown; a target that is not absolute, as for pipes or sockets, is rejected too.
  if (n <= 0 || size_t(n) >= sizeof target || target[0] != '/') return false;
  static constexpr char kDeleted[] = " (deleted)";
  constexpr size_t kDeletedLength = sizeof kDeleted - 1;
  // The kernel appends this marker to the link of an unlinked file, whose path then names nothing.
  if (size_t(n) >= kDeletedLength && std::memcmp(target + n - kDeletedLength, kDeleted, kDeletedLength) == 0)
    return false;
  try {
    path.assign(target, size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool IsDirectory(const char* path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder; a failed stat gives false.
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A temporary folder nobody else can turn against the user: a directory
// (links followed) with the sticky bit, or owned by the user and writable
// by nobody else.
bool IsSafeTemporaryFolder(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // In a sticky directory others cannot remove or rename the user's entries.
  if ((st.st_mode & S_ISVTX) != 0) return true;
  return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

extern "C" {

// Succeeds only for existing paths, since realpath resolves each component; the canonical path
// lets different spellings of one file share one id.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref || !*path) return paramErr;
  // With a null buffer realpath allocates the result, which is freed on both paths below.
  char* resolved = realpath(reinterpret_cast<const char*>(path), nullptr);
  if (!resolved) return FromErrno(errno);
  std::string full;
  try {
    full = resolved;
  } catch (const std::bad_alloc&) {
    std::free(resolved);
    return memFullErr;
  }
  std::free(resolved);
  UInt32 id = Nodes().Intern(full);
  if (id == 0) return memFullErr;
  MakeRef(id, ref);
  if (isDirectory) *isDirectory = IsDirectory(full.c_str());
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  UInt32 id;
  std::string full;
  // A null buffer, bad reference or unknown id gives paramErr, as does a buffer too small for the
  // path and its NUL: "/a/b" needs maxPathSize of at least 5.
  if (!path || !RefID(ref, id) || !Nodes().PathOf(id, full)) return paramErr;
  if (full.size() + 1 > maxPathSize) return paramErr;
  std::memcpy(path, full.c_str(), full.size() + 1);
  return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       FSCatalogInfo* catalogInfo, HFSUniStr255* outName, FSSpec* fsSpec,
                       FSRef* parentRef) {
  UInt32 id;
  std::string path;
  // Unicode names are not produced, so a request for outName is refused.
  if (outName || !RefID(ref, id) || !Nodes().PathOf(id, path)) return paramErr;
  struct stat st;
  // The file must still exist; holding its id does not keep it.
  if (stat(path.c_str(), &st) != 0) return FromErrno(errno);
  UInt32 parentID = path == "/" ? kRootParentID : Nodes().Intern(Parent(path));
  if (parentID == 0) return memFullErr;
  if (catalogInfo) {
    // Only fields requested in whichInfo are written; the rest of catalogInfo is left as it was.
    if (whichInfo & kFSCatInfoNodeFlags) {
      catalogInfo->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
    }
    if (whichInfo & kFSCatInfoVolume) catalogInfo->volume = kVolume;
    if (whichInfo & kFSCatInfoParentDirID) catalogInfo->parentDirID = parentID;
    if (whichInfo & kFSCatInfoNodeID) catalogInfo->nodeID = id;
    if (whichInfo & kFSCatInfoDataSizes) {
      bool file = S_ISREG(st.st_mode);
      catalogInfo->dataLogicalSize = file ? UInt64(st.st_size) : 0;
      // st_blocks counts 512-byte units, so 8 blocks give 4096; anything but a regular file
      // reports 0 for both sizes.
      catalogInfo->dataPhysicalSize = file ? UInt64(st.st_blocks) * 512 : 0;
    }
  }
  if (fsSpec) {
    if (OSErr err = FillSpec(path, id, fsSpec)) return err;
  }
  if (parentRef) MakeRef(parentID, parentRef);
  return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (!newRef) return paramErr;
  std::string path;
  if (OSErr err = SpecPath(source, path)) return err;
  // Goes through FSPathMakeRef, so the file must exist and is named by its canonical path.
  return OSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), newRef, nullptr));
}

OSErr FSpCreate(const FSSpec* spec, OSType, OSType, ScriptCode) {
  std::string path;
  if (OSErr err = SpecPath(spec, path)) return err;
  // O_EXCL turns an existing file into dupFNErr instead of reusing it; type, creator and script
  // are ignored.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno);
  close(fd);
  return noErr;
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  if (!refNum) return paramErr;
  std::string path;
  if (OSErr err = SpecPath(spec, path)) return err;
  int flags;
  // fsCurPerm and the shared mode open read-write; unknown permissions are refused.
  switch (permission) {
    case fsCurPerm:
    case fsRdWrPerm:
    case fsRdWrShPerm: flags = O_RDWR; break;
    case fsRdPerm: flags = O_RDONLY; break;
    case fsWrPerm: flags = O_WRONLY; break;
    default: return paramErr;
  }
  bool notRegular = false;
  int fd = platform_files::OpenRegularFile(path.c_str(), flags, &notRegular);
  // Only fsCurPerm falls back to read-only, and only when write access was denied or the volume is
  // read-only.
  if (fd < 0 && !notRegular && permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
    fd = platform_files::OpenRegularFile(path.c_str(), O_RDONLY, &notRegular);
  }
  if (notRegular) return notAFileErr;
  if (fd < 0) return FromErrno(errno);
  SInt16 ref = Forks().Add(fd);
  // The descriptor is closed when no reference number is left, so it is not held without a slot.
  if (ref == 0) {
    close(fd);
    return tmfoErr;
  }
  *refNum = ref;
  return noErr;
}

// Opens path read-only and returns both an FSSpec for it and a fork reference; on any failure the
// descriptor is closed and neither output is written.
OSErr StandInOpenDFMakeSpec(const UInt8* path, FSSpec* spec, SInt16* refNum) {
  if (!path || !*path || !spec || !refNum) return paramErr;
  const char* name = reinterpret_cast<const char*>(path);
  bool notRegular = false;
  std::string full;
  OSErr err = noErr;
  // A plain absolute path opened without crossing a link is the file's real
  // path: no need to ask the system for it. Any failure takes the long way,
  // which gives the error.
  int fd = platform_files::IsPlainAbsolutePath(name)
               ? platform_files::OpenRegularFileWithoutLinks(name, O_RDONLY, &notRegular)
               : -1;
  if (fd >= 0) {
    try {
      full.assign(name);
    } catch (const std::bad_alloc&) {
      err = memFullErr;
    }
  } else {
    fd = platform_files::OpenRegularFile(name, O_RDONLY, &notRegular);
    if (notRegular) return notAFileErr;
    if (fd < 0) return FromErrno(errno);
    // The path is read from the open descriptor, so the spec names the file actually opened.
    err = ResolvedPath(fd, full) ? OSErr(noErr) : OSErr(ioErr);
  }
  // Named in the order FSPathMakeRef and FSGetCatalogInfo name them: the
  // file, then its folder.
  UInt32 id = err == noErr ? Nodes().Intern(full) : 0;
  if (err == noErr && id == 0) err = memFullErr;
  FSSpec made;
  // The spec is built in made so that *spec is written only after every step succeeded.
  if (err == noErr) err = FillSpec(full, id, &made);
  SInt16 ref = err == noErr ? Forks().Add(fd) : 0;
  if (err == noErr && ref == 0) err = tmfoErr;
  if (err != noErr) {
    close(fd);
    return err;
  }
  *spec = made;
  *refNum = ref;
  return noErr;
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr) {
  // A zero count with a null buffer is allowed and reads nothing.
  if (!count || *count < 0 || (*count > 0 && !buffPtr)) return paramErr;
  int fd = Forks().Find(refNum);
  if (fd < 0) return fnOpnErr;
  auto* p = static_cast<char*>(buffPtr);
  SInt32 done = 0;
  while (done < *count) {
    ssize_t n = read(fd, p + done, size_t(*count - done));
    // Interrupted reads are retried without losing progress.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *count = done;
      // On error count holds the bytes already read; EBADF, a descriptor gone from under the
      // table, shows as ioErr.
      return errno == EBADF ? OSErr(ioErr) : FromErrno(errno);
    }
    // End of file stops the loop: asking for 100 bytes with 60 left gives count 60 and eofErr.
    if (n == 0) break;
    done += SInt32(n);
  }
  OSErr result = done < *count ? OSErr(eofErr) : OSErr(noErr);
  *count = done;
  return result;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr) {
  if (!count || *count < 0 || (*count > 0 && !buffPtr)) return paramErr;
  int fd = Forks().Find(refNum);
  if (fd < 0) return fnOpnErr;
  auto* p = static_cast<const char*>(buffPtr);
  SInt32 done = 0;
  while (done < *count) {
    ssize_t n = write(fd, p + done, size_t(*count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *count = done;
      // EBADF here means the fork was opened without write access.
      return errno == EBADF ? OSErr(wrPermErr) : FromErrno(errno);
    }
    done += SInt32(n);
  }
  return noErr;
}

OSErr FSClose(SInt16 refNum) {
  // The slot is freed first, so the reference number is invalid even when close fails.
  int fd = Forks().Remove(refNum);
  if (fd < 0) return fnOpnErr;
  return close(fd) == 0 ? OSErr(noErr) : OSErr(ioErr);
}

OSErr FSFindFolder(SInt16, OSType folderType, Boolean, FSRef* foundRef) {
  if (!foundRef) return paramErr;
  // Only the temporary folder is known; the volume and create arguments are ignored.
  if (folderType != kTemporaryFolderType) return fnfErr;
  const char* dir = std::getenv("TMPDIR");
  // TMPDIR is used only when it is absolute and passes the safety check; otherwise /tmp.
  if (!dir || dir[0] != '/' || !IsSafeTemporaryFolder(dir)) dir = "/tmp";
  return OSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir), foundRef, nullptr));
}

}  // extern "C"
