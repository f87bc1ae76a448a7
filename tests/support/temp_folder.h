// A private temporary folder made current for the length of a test: $TMPDIR
// points into it, so the files a test makes can be listed and are removed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scoped_environment.h"
#include "temp_directory.h"

class TempFolder {
 public:
  TempFolder() : mDirectory("vektest"), mTmpDir("TMPDIR", mDirectory.path()) {}
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return mDirectory.path(); }

  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDirectory mDirectory;
  ScopedEnvironment mTmpDir;
};
