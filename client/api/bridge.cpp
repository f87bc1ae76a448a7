#include "client/api/bridge.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gMutex;
void* gLibrary = nullptr;             // guarded by gMutex; kept open for the process
std::vector<std::string>* gDirectories = nullptr;  // guarded by gMutex; built once

const char* environment(const char* name) {
  const char* v = secure_getenv(name);
  return v != nullptr ? v : "";
}

// "%s:%s:/usr/lib:/lib" of the two variables, empty entries skipped.
std::vector<std::string>* searchDirectories() {
  if (gDirectories != nullptr) return gDirectories;
  std::string list = std::string(environment("DYLD_LIBRARY_PATH")) + ":" + environment("LD_LIBRARY_PATH") +
                     ":/usr/lib:/lib";
  auto* dirs = new std::vector<std::string>;
  size_t start = 0;
  for (;;) {
    size_t colon = list.find(':', start);
    std::string entry = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!entry.empty()) dirs->push_back(entry);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  gDirectories = dirs;
  return dirs;
}

bool ownedByRootOrUser(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }

// A folder nobody else can change the entries of.
bool trustedFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && ownedByRootOrUser(st) &&
         ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// A library file nobody else can change.
bool trustedFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && ownedByRootOrUser(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string joined(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

void splitInto(const std::string& path, std::deque<std::string>* parts, bool front) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) found.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (front) {
    parts->insert(parts->begin(), found.begin(), found.end());
  } else {
    parts->insert(parts->end(), found.begin(), found.end());
  }
}

// Walks the path from the root one name at a time, following links, and
// checks every folder on the way (those of the links too), every link, and
// the file itself. The real path of the file, with its status, or false.
bool resolveTrusted(const char* path, std::string* real, struct stat* file) {
  std::string start = path;
  if (start.empty()) return false;
  if (start[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    start = joined(cwd, start);
  }
  std::deque<std::string> parts;
  splitInto(start, &parts, false);
  std::string at(1, '/');
  struct stat st {};
  if (lstat("/", &st) != 0 || !trustedFolder(st)) return false;
  int links = 0;
  while (!parts.empty()) {
    std::string name = parts.front();
    parts.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      at.resize(std::max<size_t>(at.rfind('/'), 1));
      continue;
    }
    std::string next = joined(at, name);
    if (lstat(next.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t n = readlink(next.c_str(), target, sizeof target - 1);
      if (!ownedByRootOrUser(st) || n <= 0 || ++links > 40) return false;
      target[n] = '\0';
      if (target[0] == '/') at.assign(1, '/');
      splitInto(target, &parts, true);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!trustedFolder(st)) return false;
      at = next;
      continue;
    }
    if (!parts.empty() || !trustedFile(st)) return false;
    *real = next;
    *file = st;
    return true;
  }
  return false;
}

// Opens exactly the file that was checked: a descriptor, or -1.
int openTrusted(const char* path) {
  std::string real;
  struct stat checked {};
  if (!resolveTrusted(path, &real, &checked)) return -1;
  int fd = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino ||
      !trustedFile(opened)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Loads the first trusted file on the search path; null when none.
void* openLibrary() {
  std::vector<std::string> paths = {std::string("./") + kMeltrinBridgeLibrary};
  for (const std::string& dir : *searchDirectories()) paths.push_back(dir + "/" + kMeltrinBridgeLibrary);
  for (const std::string& path : paths) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    int fd = openTrusted(path.c_str());
    if (fd < 0) {
      std::fprintf(stderr, "meltrin: not loading %s: it must be a file of root or of this user that only its owner "
                           "may change, in folders that nobody else may change\n", path.c_str());
      continue;
    }
    // Through the descriptor: the file loaded is the file checked.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    void* library = dlopen(self, RTLD_NOW | RTLD_LOCAL);
    close(fd);
    return library;
  }
  return nullptr;
}

}  // namespace

bool meltrin_bridge_file_trusted(const char* path) {
  if (path == nullptr) return false;
  int fd = openTrusted(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void* meltrin_new_bridge_lookup(const char* symbol) {
  if (symbol == nullptr) return nullptr;
  void* library;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gLibrary == nullptr) gLibrary = openLibrary();
    library = gLibrary;
  }
  if (library == nullptr) return nullptr;
  if (void* f = dlsym(library, symbol)) return f;
  return dlsym(library, (std::string("_") + symbol).c_str());
}
