// A fresh home folder for one test: HOME points into it (the panes' printer
// address list lives below it) until the test ends, then the old value
// comes back and the folder goes. Set it before any worker runs: the
// environment is the process's.
#pragma once

#include <string>

#include "scoped_environment.h"
#include "temp_directory.h"

class TempHome {
 public:
  TempHome() : mDirectory("vekhome"), mHome("HOME", mDirectory.path()) {}

  const std::string& path() const { return mDirectory.path(); }

 private:
  TempDirectory mDirectory;
  ScopedEnvironment mHome;
};
