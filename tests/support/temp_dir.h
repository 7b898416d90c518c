// A fresh temporary directory for a test, removed with everything in it when
// the object goes.
#pragma once

#include <string>

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path;
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};
