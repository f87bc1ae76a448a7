// A fresh directory under /tmp for one test, removed with its contents when
// the test ends. Its path is resolved (no symbolic links), as the platform's
// file calls give paths back.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class TempDirectory {
 public:
  explicit TempDirectory(const std::string& name) {
    std::string pattern = "/tmp/" + name + ".XXXXXX";
    if (mkdtemp(pattern.data())) {
      char* resolved = realpath(pattern.c_str(), nullptr);
      if (resolved) path_ = resolved;
      free(resolved);
    }
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
