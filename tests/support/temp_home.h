// A fresh home folder for one test: HOME points into it (the panes' printer
// address list lives below it) until the test ends, then the old value
// comes back and the folder goes. Set it before any worker runs: the
// environment is the process's.
#pragma once

#include <stdlib.h>

#include <string>

#include "temp_directory.h"

class TempHome {
 public:
  TempHome() : mDirectory("vekhome") {
    if (const char* old = getenv("HOME")) {
      mHadOld = true;
      mOld = old;
    }
    setenv("HOME", path().c_str(), 1);
  }
  ~TempHome() {
    if (mHadOld)
      setenv("HOME", mOld.c_str(), 1);
    else
      unsetenv("HOME");
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return mDirectory.path(); }
  // The printer address list's file below it.
  std::string PrinterList() const { return path() + "/Library/Preferences/VEK.MeltrinPrinter.plist"; }

 private:
  TempDirectory mDirectory;
  std::string mOld;
  bool mHadOld = false;
};
