// An environment variable set for a scope: the old value (or its absence)
// comes back when the holder goes. The environment is the process's: set it
// before any other thread reads it.
#pragma once

#include <stdlib.h>

#include <string>

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : mName(name) {
    if (const char* old = getenv(name)) {
      mHadOld = true;
      mOld = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (mHadOld)
      setenv(mName.c_str(), mOld.c_str(), 1);
    else
      unsetenv(mName.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string mName;
  std::string mOld;
  bool mHadOld = false;
};
