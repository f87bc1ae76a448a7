// A private temporary folder made current for the length of a test: $TMPDIR
// points into it, so the files a test makes can be listed and are removed.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vektest.XXXXXX";
    mPath = mkdtemp(pattern) ? pattern : "";
    if (const char* old = getenv("TMPDIR")) {
      mHadOld = true;
      mOld = old;
    }
    setenv("TMPDIR", mPath.c_str(), 1);
  }
  ~TempFolder() {
    if (mHadOld)
      setenv("TMPDIR", mOld.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return mPath; }

  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string mPath;
  std::string mOld;
  bool mHadOld = false;
};
