// The current directory changed for the life of an object.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

// Changes into a directory, and back to the one before at the end.
struct InDirectory {
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  std::string Previous;
};

// A temporary directory that is the current one while the object lives; the
// old current directory comes back before the directory is removed.
struct ScratchDir : TempDir {
  InDirectory Current{Path};
};
