// A private temporary folder made current for the length of a test: $TMPDIR
// points into it, so the files a test makes can be listed and are removed.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_directory.h"

class TempFolder {
 public:
  TempFolder() : mDirectory("vektest") {
    if (const char* old = getenv("TMPDIR")) {
      mHadOld = true;
      mOld = old;
    }
    setenv("TMPDIR", path().c_str(), 1);
  }
  ~TempFolder() {
    if (mHadOld)
      setenv("TMPDIR", mOld.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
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
  std::string mOld;
  bool mHadOld = false;
};
