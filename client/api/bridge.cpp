#include "client/api/bridge.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Opens the first trusted file on the search path; null when none.
void* openLibrary() {
  std::vector<std::string> paths = {std::string("./") + kMeltrinBridgeLibrary};
  for (const std::string& dir : *searchDirectories()) paths.push_back(dir + "/" + kMeltrinBridgeLibrary);
  for (const std::string& path : paths) {
    if (access(path.c_str(), F_OK) != 0) continue;
    if (!meltrin_bridge_file_trusted(path.c_str())) {
      std::fprintf(stderr, "meltrin: not loading %s: it must be a file of root or of this user that only its owner "
                           "may change\n", path.c_str());
      continue;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return nullptr;
}

}  // namespace

bool meltrin_bridge_file_trusted(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
